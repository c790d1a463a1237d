"""API-key validation from Python: QuillmereClient against what a user would write instead.

  python bench/client_validate.py [--requests N] [--rounds R]

In one run, against the same loopback validation server (tests/servers/, its
own process), alternating round by round:
  validate() with a fresh cache   vs the same POST and reply parsing written
                                  with http.client on one keep-alive
                                  connection, and with urllib.request (a
                                  connection per request)
  validate() answered by the cache vs a plain Python method call returning a
                                  small object
Wall time and the CPU time of this process (time.process_time covers all its
threads, the runtime's included) per validation; medians over the rounds.
"new connections" is the most TCP connections one round opened.
"""

import argparse
import http.client
import json
import statistics
import sys
import time
import urllib.request
from datetime import datetime
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))
sys.path.insert(0, str(ROOT / "tests" / "servers"))
import quillmere_ai as qa  # noqa: E402
from process import ServerProcess  # noqa: E402

KEY = "qv-bench-key-0001"
PATH = "/api/v1/auth/validate"


class Validated:
    __slots__ = ("client_id", "permissions", "rate_limit_rps")

    def __init__(self, client_id, permissions, rate_limit_rps):
        self.client_id = client_id
        self.permissions = permissions
        self.rate_limit_rps = rate_limit_rps


def read_reply(status, data):
    """What validate() checks of a reply, in plain Python."""
    if status != 200:
        raise RuntimeError(f"status {status}")
    reply = json.loads(data)
    client = reply["client"]
    if not isinstance(reply["valid"], bool) or not reply["valid"]:
        raise RuntimeError("Server returned valid=false")
    datetime.fromisoformat(reply["expires_at"].replace("Z", "+00:00"))
    permissions = client["permissions"]
    if not isinstance(client["client_id"], str) or not all(isinstance(p, str) for p in permissions):
        raise RuntimeError("Invalid response body")
    rate = client.get("rate_limit_rps")
    if rate is not None and not (isinstance(rate, int) and 0 <= rate < 2**32):
        raise RuntimeError("Invalid response body")
    return Validated(client["client_id"], permissions, rate)


def http_client_validator(port):
    connection = http.client.HTTPConnection("127.0.0.1", port)
    headers = {"Content-Type": "application/json"}

    def validate():
        connection.request("POST", PATH, body=json.dumps({"api_key": KEY}).encode(), headers=headers)
        reply = connection.getresponse()
        return read_reply(reply.status, reply.read())

    return validate


def urllib_validator(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def validate():
        request = urllib.request.Request(url + PATH, data=json.dumps({"api_key": KEY}).encode(), method="POST",
                                         headers={"Content-Type": "application/json"})
        with opener.open(request, timeout=30) as reply:
            return read_reply(reply.status, reply.read())

    return validate


def measure(body, count):
    wall, cpu = time.perf_counter(), time.process_time()
    for _ in range(count):
        body()
    return (time.perf_counter() - wall) / count, (time.process_time() - cpu) / count


def table(title, results, connections=None):
    print(f"\n{title}")
    print(f"  {'':34} {'wall µs':>10} {'CPU µs':>10}" + (f" {'new connections':>16}" if connections else ""))
    for name, samples in results.items():
        wall = statistics.median(s[0] for s in samples) * 1e6
        cpu = statistics.median(s[1] for s in samples) * 1e6
        line = f"  {name:34} {wall:10.2f} {cpu:10.2f}"
        if connections:
            line += f" {max(connections[name]):16}"
        print(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--requests", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cached-calls", type=int, default=200_000)
    args = parser.parse_args()
    qa.init()
    with ServerProcess("validation_server.py") as server:
        fresh = qa.QuillmereClient(KEY, server.url, cache_ttl_secs=0)
        contenders = {
            "QuillmereClient.validate (fresh)": fresh.validate,
            "http.client, keep-alive": http_client_validator(server.port),
            "urllib.request": urllib_validator(server.url),
        }
        results = {name: [] for name in contenders}
        connections = {name: [] for name in contenders}
        for name, body in contenders.items():  # warm-up: connections, first-use costs
            for _ in range(20):
                body()
        for _ in range(args.rounds):
            for name, body in contenders.items():
                server.control("script", {"replies": []})  # forget the requests seen so far
                results[name].append(measure(body, args.requests))
                connections[name].append(server.control("requests")["connections"])
        table(f"fresh validation, {args.requests} requests x {args.rounds} rounds", results, connections)

        cached = qa.QuillmereClient(KEY, server.url)
        plain = Validated("c1", ["read", "write"], 10)

        class Plain:
            def validate(self):
                return Validated(plain.client_id, plain.permissions, plain.rate_limit_rps)

        cached_contenders = {"QuillmereClient.validate (cached)": cached.validate,
                             "plain Python method call": Plain().validate}
        cached_results = {name: [] for name in cached_contenders}
        for _ in range(args.rounds):
            for name, body in cached_contenders.items():
                cached_results[name].append(measure(body, args.cached_calls))
        table(f"cached validation, {args.cached_calls} calls x {args.rounds} rounds", cached_results)


if __name__ == "__main__":
    main()
