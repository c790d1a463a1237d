"""A loopback stand-in for a lakeFS server, for the lakeFS backend's tests.

It answers the REST calls the backend makes as lakeFS does (status codes,
{"message": ...} error bodies, 401 for bad credentials, listings in pages of
100 with `pagination`, 204 for deleting a missing path), plays the object
store behind the presigned upload URLs (on this same loopback port, under
/_store/), and plays the login services (token, STS, OIDC, SAML) and the
cloud credential services (container endpoint, instance metadata) that the
authentication methods ask.

Tests script it and read what it saw over POST /_control/<name>:
  reset       forget requests, faults, scripted replies, objects and commits
  requests    every request so far: method, path, query pairs, headers, body
  state       connection count, branch objects (staged and committed), commits
  users       {"access key": "secret", ...} replaces the accepted key pairs
  reply       {"route": r, "status": s, "body": b, "headers": {...}}: the next
              request of a route gets this reply (replies queue up, each is
              used once, then the route answers as usual again). Routes: token, sts, oidc, saml,
              container, imds_token, imds_role, imds_credentials, and
              staging and store (the staging location and presigned PUT)
  fault       {"method": m, "path": p, "nth": n, "status": s | "drop": true,
              "body": text, "location": base}: the n-th request (from 1,
              counted from now) whose method is m (any when absent) and
              whose path contains p gets that status or a dropped
              connection; with "count": c the c requests from the n-th on
              do (a client may retry a request whose reused connection was
              dropped); with "location" the reply redirects to base + the
              request's own target (path and query); with "echo": true the
              body is the request's Authorization header and body as text,
              as a careless server's error might quote them
  objects     {"path": bytes-as-text, ...} puts objects on the branch, staged
"""
from __future__ import annotations

import base64
import hashlib
import json
import socket
import sys
import threading
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qsl, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))
from process import serve_until_stdin_closes  # noqa: E402

REPOSITORY = "quill"
BRANCH = "main"
PAGE_SIZE = 100
MAX_PAGE_SIZE = 1000

lock = threading.Lock()


class State:
    def __init__(self) -> None:
        self.users = {"AKIAQUILL": "quill-secret"}
        self.tokens: set[str] = set()
        self.requests: list[dict] = []
        self.faults: list[dict] = []
        self.replies: dict[str, list[dict]] = {}
        self.blobs: dict[str, bytes] = {}          # physical address -> bytes
        self.objects: dict[str, dict] = {}         # branch head, staged changes included
        self.committed: dict[str, dict] = {}       # as of the last commit
        self.commits: list[dict] = []
        self.connections = 0


state = State()


def now() -> int:
    return int(time.time())


def object_stats(path: str, entry: dict) -> dict:
    return {
        "path": path,
        "path_type": "object",
        "physical_address": entry["physical_address"],
        "checksum": entry["checksum"],
        "mtime": entry["mtime"],
        "size_bytes": entry["size_bytes"],
        "content_type": "application/octet-stream",
        "metadata": {},
    }


def staged_entry(data: bytes, checksum: str, address: str) -> dict:
    return {"data": data, "checksum": checksum, "physical_address": address,
            "size_bytes": len(data), "mtime": now()}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go out in separate writes
    counted = False

    def log_message(self, *args) -> None:  # quiet
        pass

    # ---- plumbing -------------------------------------------------------
    def reply(self, status: int, body: bytes | str | dict | list | None = None,
              headers: dict | None = None) -> None:
        if isinstance(body, (dict, list)):
            data = (json.dumps(body) + "\n").encode()
            content_type = "application/json"
        elif isinstance(body, str):
            data = body.encode()
            content_type = "text/plain; charset=utf-8"
        else:
            data = body or b""
            content_type = "application/octet-stream"
        self.send_response(status)
        if status != 204:
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
        if status >= 400:
            self.send_header("X-Content-Type-Options", "nosniff")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if status != 204:
            self.wfile.write(data)

    def error(self, status: int, message: str) -> None:
        self.reply(status, {"message": message})

    def drop(self) -> None:
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def handle_any(self, method: str) -> None:
        url = urlsplit(self.path)
        path = url.path
        query = parse_qsl(url.query, keep_blank_values=True)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if path.startswith("/_control/"):
            return self.control(path[len("/_control/"):], body)
        with lock:
            if not self.counted:
                self.counted = True
                state.connections += 1
            state.requests.append({
                "method": method, "path": path, "query": query,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"), "connection": id(self.connection),
            })
            fault = self.matching_fault(method, path)
        if fault is not None:
            if fault.get("drop"):
                return self.drop()
            if fault.get("echo"):
                echoed = f"echo {self.headers.get('Authorization', '')} {body.decode('utf-8', 'replace')}"
                return self.reply(fault["status"], echoed)
            headers = {"Location": fault["location"] + self.path} if "location" in fault else None
            return self.reply(fault["status"], fault.get("body", {"message": "injected fault"}), headers)
        self.route(method, path, dict(query), body)

    def matching_fault(self, method: str, path: str) -> dict | None:
        for fault in state.faults:
            if fault.get("method") not in (None, method) or fault.get("path", "") not in path:
                continue
            fault["seen"] += 1
            if fault["nth"] <= fault["seen"] < fault["nth"] + fault.get("count", 1):
                return fault
        return None

    def scripted(self, route: str) -> dict | None:
        with lock:
            queue = state.replies.get(route)
            return queue.pop(0) if queue else None

    def send_scripted(self, reply: dict) -> None:
        body = reply.get("body")
        if isinstance(body, str) and reply.get("raw", True):
            body = body.encode()
        self.reply(reply.get("status", 200), body, reply.get("headers"))

    def do_GET(self) -> None:
        self.handle_any("GET")

    def do_PUT(self) -> None:
        self.handle_any("PUT")

    def do_POST(self) -> None:
        self.handle_any("POST")

    def do_DELETE(self) -> None:
        self.handle_any("DELETE")

    # ---- authentication -------------------------------------------------
    def authenticated(self) -> bool:
        value = self.headers.get("Authorization", "")
        with lock:
            if value.startswith("Basic "):
                try:
                    key, _, secret = base64.b64decode(value[6:], validate=True).decode().partition(":")
                except ValueError:
                    return False
                return state.users.get(key) == secret
            if value.startswith("Bearer "):
                return value[7:] in state.tokens
        return False

    def issue_token(self) -> str:
        token = "jwt-" + uuid.uuid4().hex
        with lock:
            state.tokens.add(token)
        return token

    # ---- routes ---------------------------------------------------------
    def route(self, method: str, path: str, query: dict, body: bytes) -> None:
        if path.startswith("/_store/") and method == "PUT":
            return self.store_put(path, body)
        logins = {
            ("POST", "/api/v1/auth/login"): self.token_login,
            ("POST", "/sts/login"): lambda b: self.form_login("sts", b),
            ("POST", "/api/v1/oidc/login"): lambda b: self.form_login("oidc", b),
            ("POST", "/api/v1/auth/external/saml"): lambda b: self.form_login("saml", b),
            ("PUT", "/latest/api/token"): lambda b: self.imds("imds_token", "imds-session-token"),
            ("GET", "/latest/meta-data/iam/security-credentials/"): lambda b: self.imds("imds_role", "quill-role\n"),
        }
        if (method, path) in logins:
            return logins[(method, path)](body)
        if method == "GET" and path.startswith("/latest/meta-data/iam/security-credentials/"):
            return self.iam_credentials("imds_credentials")
        if method == "GET" and path.startswith("/container/"):
            return self.iam_credentials("container")
        if not path.startswith("/api/v1/"):
            return self.error(404, "not found")
        if not self.authenticated():
            return self.error(401, "error authenticating request")
        parts = path[len("/api/v1/"):].split("/")
        if len(parts) < 2 or parts[0] != "repositories":
            return self.error(404, "invalid API endpoint")
        if parts[1] != REPOSITORY:
            return self.error(404, "repository not found")
        rest = "/".join(parts[2:])
        if rest == "" and method == "GET":
            return self.reply(200, {"id": REPOSITORY, "creation_date": 0, "default_branch": BRANCH,
                                    "storage_namespace": "local://quill"})
        kind, _, tail = rest.partition("/")
        ref, _, operation = tail.partition("/")
        if kind not in ("refs", "branches") or not ref:
            return self.error(404, "invalid API endpoint")
        if ref != BRANCH:
            return self.error(404, "not found")
        handlers = {
            ("refs", "objects", "GET"): self.get_object,
            ("refs", "objects/stat", "GET"): self.stat_object,
            ("refs", "objects/ls", "GET"): self.list_objects,
            ("branches", "staging/backing", "GET"): self.staging_location,
            ("branches", "objects", "PUT"): self.stage_object,
            ("branches", "objects", "DELETE"): self.delete_object,
            ("branches", "commits", "POST"): self.commit,
        }
        handler = handlers.get((kind, operation, method))
        if handler is None:
            return self.error(404, "invalid API endpoint")
        if operation != "commits" and operation != "objects/ls" and "path" not in query:
            return self.error(400, "parameter \"path\" in query has an error: value is required but missing")
        handler(query, body)

    def get_object(self, query: dict, body: bytes) -> None:
        with lock:
            entry = state.objects.get(query["path"])
        if entry is None:
            return self.error(404, "not found")
        self.reply(200, entry["data"], {"ETag": f'"{entry["checksum"]}"'})

    def stat_object(self, query: dict, body: bytes) -> None:
        with lock:
            entry = state.objects.get(query["path"])
        if entry is None:
            return self.error(404, "not found")
        self.reply(200, object_stats(query["path"], entry))

    def list_objects(self, query: dict, body: bytes) -> None:
        prefix = query.get("prefix", "")
        after = query.get("after", "")
        try:
            amount = int(query.get("amount", PAGE_SIZE))
        except ValueError:
            return self.error(400, "parameter \"amount\" in query has an error")
        amount = PAGE_SIZE if amount <= 0 else min(amount, MAX_PAGE_SIZE)
        with lock:
            paths = sorted(p for p in state.objects if p.startswith(prefix) and p > after)
            page = [object_stats(p, state.objects[p]) for p in paths[:amount]]
        has_more = len(paths) > amount
        self.reply(200, {
            "pagination": {"has_more": has_more, "next_offset": page[-1]["path"] if has_more else "",
                           "results": len(page), "max_per_page": MAX_PAGE_SIZE},
            "results": page,
        })

    def staging_location(self, query: dict, body: bytes) -> None:
        scripted = self.scripted("staging")
        if scripted is not None:
            return self.send_scripted(scripted)
        token = uuid.uuid4().hex
        address = f"local://quill/data/{token}"
        presigned = None
        if query.get("presign") == "true":
            host, port = self.server.server_address[:2]
            presigned = f"http://{host}:{port}/_store/{token}"
        self.reply(200, {"physical_address": address, "presigned_url": presigned,
                         "presigned_url_expiry": now() + 900})

    def store_put(self, path: str, body: bytes) -> None:
        token = path[len("/_store/"):]
        with lock:
            state.blobs[f"local://quill/data/{token}"] = body
        scripted = self.scripted("store")
        if scripted is not None:
            return self.send_scripted(scripted)
        self.reply(200, b"", {"ETag": f'"{hashlib.md5(body).hexdigest()}"'})

    def stage_object(self, query: dict, body: bytes) -> None:
        try:
            creation = json.loads(body)
            address, checksum, size = creation["physical_address"], creation["checksum"], creation["size_bytes"]
        except (ValueError, KeyError, TypeError):
            return self.error(400, "request body has an error: doesn't match schema")
        if not isinstance(address, str) or not address.startswith("local://"):
            return self.error(400, "physical address is not valid for block adapter: local")
        with lock:
            data = state.blobs.get(address, b"")
            entry = staged_entry(data, checksum, address)
            entry["size_bytes"] = size
            state.objects[query["path"]] = entry
        self.reply(201, object_stats(query["path"], entry))

    def delete_object(self, query: dict, body: bytes) -> None:
        with lock:
            state.objects.pop(query["path"], None)  # a missing path is a no-op, as in lakeFS
        self.reply(204)

    def commit(self, query: dict, body: bytes) -> None:
        try:
            creation = json.loads(body)
            message = creation["message"]
        except (ValueError, KeyError, TypeError):
            return self.error(400, "request body has an error: doesn't match schema")
        with lock:
            changed = sorted(p for p in set(state.objects) | set(state.committed)
                             if state.objects.get(p) is not state.committed.get(p))
            if not changed:
                return self.error(400, "commit: no changes")
            commit_id = hashlib.sha256(f"{len(state.commits)}{message}".encode()).hexdigest()
            state.commits.append({"id": commit_id, "message": message, "metadata": creation.get("metadata", {}),
                                  "changed": changed,
                                  "tree": {p: e["data"].decode("utf-8", "replace") for p, e in state.objects.items()}})
            state.committed = dict(state.objects)
            parents = [state.commits[-2]["id"]] if len(state.commits) > 1 else []
        self.reply(201, {"id": commit_id, "parents": parents, "committer": "quill", "message": message,
                         "creation_date": now(), "meta_range_id": "", "metadata": creation.get("metadata", {})})

    # ---- login and credential services ---------------------------------
    def token_login(self, body: bytes) -> None:
        scripted = self.scripted("token")
        if scripted is not None:
            return self.send_scripted(scripted)
        try:
            login = json.loads(body)
            key, secret = login["access_key_id"], login["secret_access_key"]
        except (ValueError, KeyError, TypeError):
            return self.error(400, "request body has an error: doesn't match schema")
        with lock:
            known = state.users.get(key) == secret
        if not known:
            return self.error(401, "error authenticating request")
        self.reply(200, {"token": self.issue_token(), "token_expiration": now() + 3600})

    def form_login(self, route: str, body: bytes) -> None:
        scripted = self.scripted(route)
        if scripted is not None:
            return self.send_scripted(scripted)
        if route == "sts":
            key, secret = "ASIASTS" + uuid.uuid4().hex[:8], uuid.uuid4().hex
            with lock:
                state.users[key] = secret
            return self.reply(200, {"Credentials": {"AccessKeyId": key, "SecretAccessKey": secret,
                                                    "SessionToken": "sts-session", "Expiration": now() + 3600}})
        self.reply(200, {"token": self.issue_token(), "token_expiration": now() + 3600})

    def imds(self, route: str, default: str) -> None:
        scripted = self.scripted(route)
        if scripted is not None:
            return self.send_scripted(scripted)
        self.reply(200, default)

    def iam_credentials(self, route: str) -> None:
        scripted = self.scripted(route)
        if scripted is not None:
            return self.send_scripted(scripted)
        key, secret = "ASIAIAM" + uuid.uuid4().hex[:8], uuid.uuid4().hex
        with lock:
            state.users[key] = secret
        self.reply(200, {"AccessKeyId": key, "SecretAccessKey": secret, "Token": "iam-session"})

    # ---- control --------------------------------------------------------
    def control(self, name: str, body: bytes) -> None:
        payload = json.loads(body or b"null")
        global state
        with lock:
            if name == "reset":
                connections = state.connections
                state = State()
                state.connections = connections
                result = None
            elif name == "requests":
                result = state.requests
            elif name == "state":
                result = {"connections": state.connections,
                          "objects": {p: e["data"].decode("utf-8", "replace") for p, e in state.objects.items()},
                          "commits": state.commits}
            elif name == "users":
                state.users = dict(payload)
                result = None
            elif name == "reply":
                state.replies.setdefault(payload.pop("route"), []).append(payload)
                result = None
            elif name == "fault":
                state.faults.append({**payload, "seen": 0})
                result = None
            elif name == "objects":
                for path, text in payload.items():
                    address = f"local://quill/data/{uuid.uuid4().hex}"
                    state.objects[path] = staged_entry(text.encode(), hashlib.md5(text.encode()).hexdigest(), address)
                result = None
            else:
                return self.error(404, f"unknown control {name}")
        self.reply(200, result)


def main() -> None:
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serve_until_stdin_closes(server)


if __name__ == "__main__":
    main()
