"""A lakeFS flush from Python: quillmere_ai against http.client.

  python bench/lakefs_flush.py [--snapshots N] [--rounds R]

Flushes N snapshots (default 1,000) of 2 decisions each to the loopback
lakeFS test server: per document a staging-location call, the presigned PUT
and the staging link, then one commit. The same sequence of requests, with
the same bytes, is then made with Python's http.client on keep-alive
connections (one to the server; the presigned URLs point at the same host).
The module's time includes writing the JSON documents; http.client gets them
ready-made. Reported: wall time, CPU time of this process
(time.process_time(): the test server is a child process, so its own time is
left out and is the same for both), and the TCP connections each opened, as
the server counted them. Best of R rounds.
"""

import argparse
import base64
import http.client
import json
import sys
import time
from pathlib import Path
from urllib.parse import urlencode, urlsplit

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))
sys.path.insert(0, str(ROOT / "tests" / "servers"))
import quillmere_ai as qa  # noqa: E402
from process import ServerProcess  # noqa: E402

KEY, SECRET = "AKIAQUILL", "quill-secret"
REPO = "/api/v1/repositories/quill"


def make_decision(i, j):
    return (
        qa.DecisionSnapshot("score_applicant")
        .with_module("loans.scoring")
        .add_input(qa.Input("applicant", {"id": i, "income": 52000, "history": [1, 0, 1, j]}, "dict"))
        .add_output(qa.Output("decision", "approve", "str").with_confidence(0.91))
        .with_model_parameters(qa.ModelParameters("gpt-4o").with_parameter("temperature", 0.2))
        .add_tag("team", "risk")
    )


def connections(server):
    return server.control("state")["connections"]


def measure(body):
    wall, cpu = time.perf_counter(), time.process_time()
    body()
    return time.perf_counter() - wall, time.process_time() - cpu


def module_flush(server, snapshots):
    backend = qa.LakeFSBackend(server.url, "quill", "main", KEY, SECRET)
    for s in snapshots:
        backend.save(s)
    result = {}
    result["times"] = measure(lambda: result.setdefault("text", backend.flush()))
    return result


def uploaded_documents(server):
    """The (path, bytes) of every upload, in the order the module made them."""
    requests = server.control("requests")
    objects = server.control("state")["objects"]
    paths = [dict(r["query"])["path"] for r in requests
             if r["method"] == "PUT" and r["path"].endswith("/branches/main/objects")]
    return [(p, objects[p].encode()) for p in paths]


def http_client_flush(server, documents):
    port = urlsplit(server.url).port
    auth = {"Authorization": "Basic " + base64.b64encode(f"{KEY}:{SECRET}".encode()).decode(),
            "Content-Type": "application/json"}

    def run():
        api = http.client.HTTPConnection("127.0.0.1", port)
        store = {}  # presigned hosts: one keep-alive connection each
        for path, data in documents:
            api.request("GET", f"{REPO}/branches/main/staging/backing?" + urlencode({"path": path, "presign": "true"}),
                        headers=auth)
            staging = json.loads(api.getresponse().read())
            url = urlsplit(staging["presigned_url"])
            if url.netloc == f"127.0.0.1:{port}":
                connection = api
            else:
                connection = store.setdefault(url.netloc, http.client.HTTPConnection(url.hostname, url.port))
            connection.request("PUT", url.path, body=data, headers={"Content-Type": "application/json"})
            reply = connection.getresponse()
            reply.read()
            etag = (reply.getheader("etag") or "").strip('"')
            link = json.dumps({"checksum": etag, "physical_address": staging["physical_address"],
                               "size_bytes": len(data)}, separators=(",", ":"))
            api.request("PUT", f"{REPO}/branches/main/objects?" + urlencode({"path": path}), body=link, headers=auth)
            api.getresponse().read()
        commit = json.dumps({"message": f"Quillmere AI flush: {len(documents) // 3} snapshots",
                             "metadata": {"source": "quillmere-ai"}})
        api.request("POST", f"{REPO}/branches/main/commits", body=commit, headers=auth)
        assert api.getresponse().status == 201
        api.close()

    return measure(run)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--snapshots", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    qa.init()
    snapshots = [qa.Snapshot("batch").add_decision(make_decision(i, 0)).add_decision(make_decision(i, 1))
                 for i in range(args.snapshots)]
    best = {"quillmere_ai": None, "http.client": None}
    opened = {}
    with ServerProcess("lakefs_server.py") as server:
        for _ in range(args.rounds):
            server.control("reset")
            before = connections(server)
            flushed = module_flush(server, snapshots)
            assert flushed["text"] == f"Flushed {args.snapshots} snapshots", flushed["text"]
            # Control calls are not counted: only connections that carried a request of the flush.
            # The module's connections outlive a flush and serve the next round too, so the count that
            # matters is the largest one.
            opened["quillmere_ai"] = max(opened.get("quillmere_ai", 0), connections(server) - before)
            documents = uploaded_documents(server)
            server.control("reset")
            before = connections(server)
            times = http_client_flush(server, documents)
            opened["http.client"] = connections(server) - before
            for name, measured in (("quillmere_ai", flushed["times"]), ("http.client", times)):
                if best[name] is None or measured[0] < best[name][0]:
                    best[name] = measured
    print(f"flush of {args.snapshots} snapshots x 2 decisions ({3 * args.snapshots} uploads, "
          f"{9 * args.snapshots + 1} requests), best of {args.rounds}")
    print(f"{'client':<14}{'wall s':>10}{'CPU s':>10}{'TCP connections':>18}")
    for name, (wall, cpu) in best.items():
        print(f"{name:<14}{wall:>10.3f}{cpu:>10.3f}{opened[name]:>18}")


if __name__ == "__main__":
    main()
