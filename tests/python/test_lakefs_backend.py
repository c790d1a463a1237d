"""The lakeFS backend from Python, against the loopback lakeFS test server.

The server runs as a child process: a bridged call keeps the interpreter lock,
so a server in a thread of this process could never answer.
"""

import sys
from pathlib import Path

import pytest

from quillmere_ai import _core
from run_isolated import run_isolated

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "servers"))
from process import ServerProcess  # noqa: E402

KEY, SECRET = "AKIAQUILL", "quill-secret"


@pytest.fixture(scope="module")
def server():
    if not _core.is_initialized():
        _core.init()
    with ServerProcess("lakefs_server.py") as running:
        yield running


@pytest.fixture
def lakefs(server):
    server.control("reset")
    return _core.LakeFSBackend(server.url + "/", "quill", "main", KEY, SECRET)


def decision(name="score", answer="ok"):
    return _core.DecisionSnapshot(name).add_input(_core.Input("x", {"a": [1, None]}, "dict")).add_output(
        _core.Output("answer", answer, "str"))


def stored_decision_ids(server):
    objects = server.control("state")["objects"]
    return [p[len("decisions/"):-len(".json")] for p in objects if p.startswith("decisions/")]


def test_class_shape():
    assert _core.LakeFSBackend.__text_signature__ == "(endpoint, repository, branch, access_key, secret_key)"
    assert _core.LakeFSBackend.__doc__.endswith("Python wrapper for LakeFSBackend")
    assert not hasattr(_core.LakeFSBackend, "query")
    backend = _core.LakeFSBackend("http://127.0.0.1:1", "r", "b", "key", "very-secret")
    assert "very-secret" not in repr(backend) and repr(backend).startswith("<")
    with pytest.raises(TypeError, match="branch"):
        _core.LakeFSBackend("http://127.0.0.1:1", "r", 3, "key", b"secret")


def test_save_flush_load_and_delete(server, lakefs):
    snapshot = _core.Snapshot("batch").add_decision(decision("first")).add_decision(decision("second"))
    snapshot_id = lakefs.save(snapshot)
    with pytest.raises(RuntimeError, match=f"^Not found: Object not found: snapshots/{snapshot_id}.json$"):
        lakefs.load(snapshot_id)
    assert lakefs.flush() == "Flushed 1 snapshots"
    assert lakefs.flush() == "Flushed 0 snapshots"
    loaded = lakefs.load(snapshot_id)
    assert [d.fingerprint() for d in loaded.decisions] == [d.fingerprint() for d in snapshot.decisions]
    decision_ids = stored_decision_ids(server)
    assert sorted(lakefs.load_decision(i).function_name for i in decision_ids) == ["first", "second"]
    decision_id = decision_ids[0]

    commits = server.control("state")["commits"]
    assert [c["message"] for c in commits] == ["Quillmere AI flush: 1 snapshots"]
    assert commits[0]["metadata"] == {"source": "quillmere-ai"}

    assert lakefs.delete(snapshot_id) is True
    with pytest.raises(RuntimeError, match="^Not found: Object not found: snapshots/"):
        lakefs.delete(snapshot_id)
    assert lakefs.load_decision(decision_id).inputs[0].value == {"a": [1, None]}


def test_health_check_and_errors(server, lakefs):
    assert lakefs.health_check() is True
    assert _core.LakeFSBackend(server.url, "quill", "main", KEY, "wrong").health_check() is False
    assert _core.LakeFSBackend(server.url, "missing", "main", KEY, SECRET).health_check() is False
    with pytest.raises(RuntimeError, match="^Connection error: Health check failed: Connection error: Request failed: "):
        _core.LakeFSBackend("http://127.0.0.1:1", "quill", "main", KEY, SECRET).health_check()
    denied = _core.LakeFSBackend(server.url, "quill", "main", KEY, "s3cr3t-value")
    with pytest.raises(RuntimeError) as raised:
        denied.save_decision(decision())
    assert str(raised.value).startswith("Connection error: Staging location request failed with status 401 Unauthorized")
    assert "s3cr3t-value" not in str(raised.value)


def test_a_failed_flush_keeps_its_snapshots(server, lakefs):
    ids = [lakefs.save(_core.Snapshot("decision").add_decision(decision(f"d{i}"))) for i in range(3)]
    server.control("fault", {"method": "POST", "path": "/commits", "nth": 1, "status": 503})
    with pytest.raises(RuntimeError, match="^Connection error: Commit failed with status 503 Service Unavailable: "):
        lakefs.flush()
    assert lakefs.flush() == "Flushed 3 snapshots"
    assert [lakefs.load(i).decisions[0].function_name for i in ids] == ["d0", "d1", "d2"]


def test_buffered_backend_over_lakefs(server, lakefs):
    buffered = _core.BufferedBackend(lakefs, 2)
    stored = decision("buffered")
    decision_id = buffered.save_decision(stored)
    assert stored_decision_ids(server) == [decision_id]
    assert lakefs.load_decision(decision_id).fingerprint() == stored.fingerprint()


def test_replay_engine_over_lakefs(server, lakefs):
    stored_id = lakefs.save_decision(decision("replayed", answer="yes"))
    engine = _core.ReplayEngine(lakefs)
    result = engine.replay(stored_id, "strict")
    assert (result.status, result.outputs_match, result.replay_output) == ("success", True, "yes")

    # The engine's copy shares the queue: a decision of a queued snapshot is
    # found once the backend's flush has uploaded it.
    server.control("reset")
    lakefs.save(_core.Snapshot("decision").add_decision(decision("queued")))
    lakefs.flush()
    [queued_id] = stored_decision_ids(server)
    assert engine.replay(queued_id, None).original_snapshot.function_name == "queued"
    with pytest.raises(RuntimeError, match="^Snapshot not found: Failed to load snapshot nope: Not found: "):
        engine.replay("nope", None)


def test_before_init_construction_works_and_methods_need_the_runtime():
    run_isolated("""
        from quillmere_ai import _core
        backend = _core.LakeFSBackend("http://127.0.0.1:1", "r", "b", "k", "s")
        engine = _core.ReplayEngine(backend)
        for call in (backend.flush, backend.health_check, lambda: _core.BufferedBackend(backend, 1)):
            try:
                call()
            except RuntimeError as error:
                assert str(error) == "Global runtime not initialized. Call quillmere_ai.init() first", error
            else:
                raise AssertionError("no error")
    """)
