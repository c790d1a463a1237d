"""A loopback HTTP server for the HTTP client's own tests.

Routes (query parameters in brackets):
  /echo                       the request as JSON: method, target, headers, body, connection
  /reply [status, type, hex]  a reply with that status, Content-Type and body (hex-encoded)
  /slow [ms]                  waits, then replies "late"
  /redirect [to, status]      a redirect to `to`
  /loop [ms]                  waits, then redirects to itself, for ever
  /cut                        promises 100 bytes, sends 10, closes the connection
  /_control/stats             {"connections": n, "requests": [...]}, counting
                              the connections that carried other requests

A request whose target is an absolute URL is one sent to a proxy: it is
answered as /echo would, with "proxied": true, and never forwarded.
"""
from __future__ import annotations

import json
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from process import serve_until_stdin_closes

lock = threading.Lock()
connections = 0
requests: list[dict] = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args: object) -> None:
        pass

    def setup(self) -> None:
        global connections
        super().setup()
        # Headers and body go out in separate writes; without this the
        # body waits for the client's delayed acknowledgement (~40 ms).
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with lock:
            connections += 1
            self.connection_number = connections

    def send(self, status: int, body: bytes, content_type: str | None = "application/json",
             headers: dict[str, str] | None = None) -> None:
        self.send_response(status)
        if content_type is not None:
            self.send_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self) -> None:
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        proxied = self.path.startswith("http://")
        target = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(target.query, keep_blank_values=True).items()}
        record = {
            "method": self.command,
            "target": self.path,
            "path": target.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("latin-1"),
            "connection": self.connection_number,
            "proxied": proxied,
        }
        if target.path.startswith("/_control/"):
            with lock:
                # Connections that carried a request other than a control call.
                used = len({r["connection"] for r in requests})
                stats = {"connections": used, "requests": list(requests)}
            self.send(200, json.dumps(stats).encode())
            return
        with lock:
            requests.append(record)
        if proxied or target.path == "/echo":
            self.send(200, json.dumps(record).encode())
        elif target.path == "/reply":
            content_type = query.get("type")
            self.send(int(query.get("status", "200")), bytes.fromhex(query.get("hex", "")), content_type)
        elif target.path == "/slow":
            time.sleep(int(query.get("ms", "1000")) / 1000)
            self.send(200, b"late", "text/plain")
        elif target.path == "/redirect":
            self.send(int(query.get("status", "302")), b"", None, {"Location": query["to"]})
        elif target.path == "/loop":
            time.sleep(int(query.get("ms", "0")) / 1000)
            self.send(302, b"", None, {"Location": self.path})
        elif target.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        else:
            self.send(404, b'{"message":"not found"}')

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


if __name__ == "__main__":
    serve_until_stdin_closes(ThreadingHTTPServer(("127.0.0.1", 0), Handler))
