"""A stand-in for the API-key validation server, scripted by the tests.

POST /api/v1/auth/validate answers with the scripted replies in turn; the
last one repeats once the others are used up (one reply 500 means "always
500"). Without a script every validation gets a valid reply for client "c1".

Control endpoints (POST, JSON in and out):
  /_control/script    {"replies": [reply, ...]}: replaces the script and
                      forgets the requests seen so far. A reply is
                      {"status": 200, "json": value} or
                      {"status": 401, "body": "text"}, optionally with
                      "content_type", "headers" (more reply headers) and
                      "delay" (seconds before answering).
  /_control/requests  {"requests": [{"method", "path", "body", "headers", "time"}],
                      "connections": n}: what arrived, oldest first. "time"
                      is this process's monotonic clock in seconds;
                      "connections" counts the TCP connections that carried
                      validation requests.
"""
from __future__ import annotations

import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from process import serve_until_stdin_closes  # noqa: E402

VALIDATE_PATH = "/api/v1/auth/validate"
VALID_REPLY = {
    "status": 200,
    "json": {
        "valid": True,
        "client": {"client_id": "c1", "permissions": ["read", "write"], "rate_limit_rps": 10},
        "expires_at": "2030-01-01T00:00:00Z",
    },
}


class State:
    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.replies: list[dict] = [VALID_REPLY]
        self.next_reply = 0
        self.requests: list[dict] = []
        self.connections = 0

    def script(self, replies: list[dict]) -> None:
        with self.lock:
            self.replies = replies or [VALID_REPLY]
            self.next_reply = 0
            self.requests = []
            self.connections = 0

    def take_reply(self, seen: dict, new_connection: bool) -> dict:
        with self.lock:
            self.requests.append(seen)
            self.connections += new_connection
            reply = self.replies[min(self.next_reply, len(self.replies) - 1)]
            self.next_reply += 1
            return reply

    def report(self) -> dict:
        with self.lock:
            return {"requests": list(self.requests), "connections": self.connections}


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, so that connection reuse shows
    # Headers and body go out in two writes: without this, Nagle's algorithm
    # holds the body until the client's delayed ACK, 40 ms per reply.
    disable_nagle_algorithm = True

    def setup(self) -> None:
        super().setup()
        self.carried_validation = False  # one handler per TCP connection

    def log_message(self, *args) -> None:  # quiet: the tests read the state instead
        pass

    def do_POST(self) -> None:
        arrived = time.monotonic()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path == "/_control/script":
            STATE.script(json.loads(body or b"null")["replies"])
            self.send(200, b"null", "application/json")
        elif self.path == "/_control/requests":
            self.send(200, json.dumps(STATE.report()).encode(), "application/json")
        elif self.path == VALIDATE_PATH:
            seen = {
                "method": self.command,
                "path": self.path,
                "body": body.decode("utf-8", "replace"),
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "time": arrived,
            }
            reply = STATE.take_reply(seen, not self.carried_validation)
            self.carried_validation = True
            time.sleep(reply.get("delay", 0))
            if "json" in reply:
                payload = json.dumps(reply["json"]).encode()
            else:
                payload = reply.get("body", "").encode()
            self.send(reply["status"], payload, reply.get("content_type", "application/json"), reply.get("headers"))
        else:
            self.send(404, b"", "text/plain")

    # A validation turned into another method by a redirect is recorded too.
    do_GET = do_PUT = do_POST

    def send(self, status: int, payload: bytes, content_type: str, headers: dict | None = None) -> None:
        self.send_response_only(status)
        self.send_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        try:
            self.wfile.write(payload)
        except (BrokenPipeError, ConnectionResetError):  # the client gave up waiting
            self.close_connection = True


if __name__ == "__main__":
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serve_until_stdin_closes(server)
