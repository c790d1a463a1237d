"""The SQLite backend from Python, checked against the database file itself."""

import hashlib
import json
import os
import signal
import sqlite3
import subprocess
import sys
import time

import pytest

from quillmere_ai import _core
from run_isolated import PACKAGE_ROOT, run_isolated


@pytest.fixture(scope="module", autouse=True)
def runtime():
    if not _core.is_initialized():
        _core.init()


@pytest.fixture
def db_path(tmp_path):
    return str(tmp_path / "decisions.db")


def decision(function_name="score", module=None, **tags):
    d = _core.DecisionSnapshot(function_name).add_input(_core.Input("x", {"b": 1, "a": [True, None]}, "dict"))
    d.add_output(_core.Output("y", "ok", "str").with_confidence(0.5))
    if module:
        d.with_module(module)
    for key, value in tags.items():
        d.add_tag(key, value)
    return d


def rows(path):
    with sqlite3.connect(path) as connection:
        return connection.execute(
            "SELECT id, snapshot_type, data_json, created_at, created_by, checksum FROM snapshots").fetchall()


def created_at_text(timestamp):
    """The created_at column's form of an RFC 3339 timestamp: milliseconds, cut not rounded."""
    date, rest = timestamp.rstrip("Z").split("T")
    seconds, _, fraction = rest.partition(".")
    return f"{date} {seconds}.{(fraction + '000')[:3]}"


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def test_bridge_needs_init():
    run_isolated("""
    from quillmere_ai import _core
    backend = _core.SqliteBackend(None)   # constructing needs no runtime
    for call in (lambda: backend.save(_core.Snapshot("batch")), backend.health_check,
                 lambda: backend.load("x")):
        try:
            call()
            raise AssertionError("ran without a runtime")
        except RuntimeError as error:
            assert str(error) == "Global runtime not initialized. Call quillmere_ai.init() first", error
    """)


def test_construction_and_shape(db_path, tmp_path):
    assert repr(_core.SqliteBackend(db_path)) == "SqliteBackend()"
    assert _core.SqliteBackend.__text_signature__ == "(path)"
    assert _core.SqliteBackend.__doc__ == "Python wrapper for SqliteBackend"
    assert not hasattr(_core.SqliteBackend, "flush")
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'path'"):
        _core.SqliteBackend()
    for bad in (b"x.db", tmp_path / "x.db", 3):
        with pytest.raises(TypeError, match="^argument 'path': "):
            _core.SqliteBackend(bad)
    with pytest.raises(RuntimeError) as caught:
        _core.SqliteBackend(str(tmp_path / "missing" / "folder" / "x.db"))
    assert str(caught.value).startswith("Failed to create SQLite backend: Connection error: Failed to open database: ")
    memory = _core.SqliteBackend.in_memory()
    assert isinstance(memory, _core.SqliteBackend) and memory.health_check() is True
    assert _core.SqliteBackend("").health_check() is True


def test_rows_hold_the_exact_json_form_and_checksum_chain(db_path):
    backend = _core.SqliteBackend(db_path)
    snapshot = _core.Snapshot("batch")
    snapshot_id = backend.save(snapshot)
    [(row_id, kind, data, created_at, created_by, checksum)] = rows(db_path)
    assert (row_id, kind, created_by) == (snapshot_id, "Batch", None)
    stored = json.loads(data)
    assert list(stored) == ["metadata", "decisions", "snapshot_type"]
    assert stored["metadata"]["snapshot_id"] == snapshot_id
    assert stored["metadata"]["checksum"] == checksum
    assert created_at == created_at_text(stored["metadata"]["timestamp"])
    # The first checksum hashes the record with a null checksum.
    first = dict(stored, metadata=dict(stored["metadata"], checksum=None))
    assert compact(stored) == data
    assert hashlib.sha256(compact(first).encode()).hexdigest() == checksum

    # Each change hashes the changed record together with the previous checksum.
    snapshot.add_decision(decision())
    backend.save(snapshot)
    [(_, _, data2, _, _, checksum2)] = rows(db_path)
    second = json.loads(data2)
    before = dict(second, metadata=dict(second["metadata"], checksum=checksum))
    assert hashlib.sha256(compact(before).encode()).hexdigest() == checksum2


def test_decision_saved_on_its_own(db_path):
    backend = _core.SqliteBackend(db_path)
    d = decision(module="m", team="risk")
    decision_id = backend.save_decision(d)
    [(row_id, kind, data, _, _, checksum)] = rows(db_path)
    assert (row_id, kind) == (decision_id, "Decision")
    stored = json.loads(data)
    assert stored["metadata"] == stored["decisions"][0]["metadata"]
    assert checksum == stored["metadata"]["checksum"]
    loaded = backend.load_decision(decision_id)
    assert isinstance(loaded, _core.DecisionSnapshot)
    assert (loaded.function_name, loaded.module_name, loaded.tags) == ("score", "m", {"team": "risk"})
    assert [o.to_dict() for o in loaded.outputs] == [o.to_dict() for o in d.outputs]
    assert loaded.fingerprint() == d.fingerprint()
    snapshot = backend.load(decision_id)
    assert snapshot.snapshot_type == "decision" and len(snapshot.decisions) == 1


def test_missing_rows_and_deletes():
    backend = _core.SqliteBackend(None)
    with pytest.raises(RuntimeError) as caught:
        backend.load("nope")
    assert str(caught.value) == "Not found: Snapshot nope not found"
    with pytest.raises(RuntimeError, match="^Not found: Snapshot nope not found$"):
        backend.load_decision("nope")
    empty_id = backend.save(_core.Snapshot("session"))
    with pytest.raises(RuntimeError, match=f"^Not found: Decision {empty_id} not found$"):
        backend.load_decision(empty_id)
    assert backend.delete(empty_id) is True
    assert backend.delete(empty_id) is False
    assert backend.health_check() is True


def test_batch_row_serves_its_first_decision():
    backend = _core.SqliteBackend(None)
    batch = _core.Snapshot("batch").add_decision(decision("first")).add_decision(decision("second"))
    assert backend.load_decision(backend.save(batch)).function_name == "first"


def test_query_order_limits_and_content_filters():
    backend = _core.SqliteBackend(None)
    ids = []
    for name, module, tags in (("a", "m1", {"t": "1"}), ("b", None, {}), ("c", "m2", {"t": "2", "u": "x"})):
        ids.append(backend.save_decision(decision(name, module, **tags)))
        time.sleep(0.003)  # distinct milliseconds in created_at
    backend.save(_core.Snapshot("session"))  # newest, no decisions

    def names(query):
        found = backend.query(query)
        assert all(isinstance(s, _core.Snapshot) for s in found)
        return [s.decisions[0].function_name if s.decisions else None for s in found]

    assert names(_core.SnapshotQuery()) == [None, "c", "b", "a"]
    assert names(_core.SnapshotQuery().with_limit(0)) == []
    assert names(_core.SnapshotQuery().with_offset(1)) == ["c", "b", "a"]
    assert names(_core.SnapshotQuery().with_limit(2).with_offset(1)) == ["c", "b"]
    assert names(_core.SnapshotQuery().with_function_name("a")) == ["a"]
    # limit counts rows before the content filters
    assert names(_core.SnapshotQuery().with_limit(2).with_function_name("b")) == []
    assert names(_core.SnapshotQuery().with_module_name("m2")) == ["c"]
    assert names(_core.SnapshotQuery().with_tag("t", "2")) == ["c"]
    assert names(_core.SnapshotQuery().with_tag("t", "2").with_tag("u", "y")) == []
    assert names(_core.SnapshotQuery().with_tag("t", "1").with_function_name("c")) == []
    # a query result is a copy: changing it changes nothing stored
    backend.query(_core.SnapshotQuery())[1].add_decision(decision("z"))
    assert names(_core.SnapshotQuery()) == [None, "c", "b", "a"]


def test_corrupt_row_fails_load_and_query(db_path):
    backend = _core.SqliteBackend(db_path)
    good = backend.save(_core.Snapshot("batch"))
    with sqlite3.connect(db_path) as connection:
        connection.execute("INSERT INTO snapshots VALUES ('bad', 'Decision', '{\"metadata\": 1}', "
                           "'2020-01-01 00:00:00.000', NULL, NULL)")
    with pytest.raises(RuntimeError, match="^Serialization error: .* at line 1 column \\d+$"):
        backend.load("bad")
    with pytest.raises(RuntimeError, match="^Serialization error: "):
        backend.query(_core.SnapshotQuery())
    assert backend.load(good).snapshot_type == "batch"


def test_query_on_a_changed_schema_is_an_invalid_query(db_path):
    backend = _core.SqliteBackend(db_path)
    with sqlite3.connect(db_path) as connection:
        connection.execute("ALTER TABLE snapshots RENAME COLUMN created_at TO made_at")
    # A statement that runs makes the connection read the new schema; the
    # query then fails when it is prepared.
    with pytest.raises(RuntimeError, match="^Not found: "):
        backend.load("none")
    with pytest.raises(RuntimeError) as caught:
        backend.query(_core.SnapshotQuery())
    assert str(caught.value) == "Invalid query: Invalid query: no such column: created_at"


def test_second_backend_on_the_same_file_sees_the_rows(db_path):
    first = _core.SqliteBackend(db_path)
    second = _core.SqliteBackend(db_path)
    decision_id = first.save_decision(decision())
    assert second.load_decision(decision_id).function_name == "score"
    with sqlite3.connect(db_path) as connection:
        assert connection.execute("PRAGMA journal_mode").fetchone()[0] == "wal"



def test_deepest_value_loads_back_equal_and_one_level_more_stores_nothing():
    backend = _core.SqliteBackend(None)

    def nested(levels):
        value = "innermost"
        for _ in range(levels):
            value = [value]
        return value

    deepest = nested(122)
    places = {
        "inputs": lambda v: _core.DecisionSnapshot("f").add_input(_core.Input("x", v, "list")),
        "outputs": lambda v: _core.DecisionSnapshot("f").add_output(_core.Output("x", v, "list")),
    }
    for parts, make in places.items():
        loaded = backend.load_decision(backend.save_decision(make(deepest)))
        assert getattr(loaded, parts)[0].value == deepest
        with pytest.raises(ValueError, match="more than 122 levels deep"):
            make(nested(123))
    assert len(backend.query(_core.SnapshotQuery())) == len(places)

WRITER = """
import sys
from quillmere_ai import _core
_core.init()
backend = _core.SqliteBackend(sys.argv[1])
if sys.argv[4:] == ["buffered"]:
    backend = _core.BufferedBackend(backend, 4)
for i in range(int(sys.argv[2])):
    saved = backend.save_decision(_core.DecisionSnapshot(f"{sys.argv[3]}-{i}"))
    print(saved, flush=True)
"""


def start_writer(path, count, name, through="direct"):
    env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    return subprocess.Popen([sys.executable, "-c", WRITER, path, str(count), name, through], env=env,
                            stdout=subprocess.PIPE, text=True)


def test_two_processes_write_one_file_without_losing_a_row(db_path):
    _core.SqliteBackend(db_path)  # create the schema first
    writers = [start_writer(db_path, 300, name) for name in ("p", "q")]
    saved = []
    for writer in writers:
        out, _ = writer.communicate(timeout=120)
        assert writer.returncode == 0
        saved += out.split()
    assert len(saved) == 600
    assert {row[0] for row in rows(db_path)} == set(saved)


@pytest.mark.parametrize("through", ["direct", "buffered"])
def test_killed_writer_loses_no_returned_save(db_path, through):
    _core.SqliteBackend(db_path)
    writer = start_writer(db_path, 100000, "k", through)
    returned = []
    deadline = time.monotonic() + 60
    while len(returned) < 500 and time.monotonic() < deadline:
        line = writer.stdout.readline()
        if not line:
            break
        returned.append(line.strip())
    writer.send_signal(signal.SIGKILL)
    writer.wait(timeout=30)
    writer.stdout.close()
    assert len(returned) >= 500
    with sqlite3.connect(db_path) as connection:
        assert connection.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        stored = {row[0] for row in connection.execute("SELECT id FROM snapshots")}
    assert set(returned) <= stored
    reopened = _core.SqliteBackend(db_path)
    assert reopened.load_decision(returned[-1]).function_name.startswith("k-")


@pytest.mark.parametrize("given, written", [(0.1, "0.1"), (16, "16.0"), (1e40, "null"), (3.4028235e38, "3.4028235e+38"), (1e-6, "0.000001")])
def test_vram_is_stored_as_a_32_bit_float(db_path, given, written):
    backend = _core.SqliteBackend(db_path)
    backend.save_decision(_core.DecisionSnapshot("f").with_hardware(_core.HardwareMetadata("gpu", "x").with_vram(given)))
    [(_, _, data, _, _, _)] = rows(db_path)
    assert f'"vram_gb":{written},' in data


def test_buffered_backend_writes_through_to_its_sqlite_backend(db_path):
    backend = _core.SqliteBackend(db_path)
    buffered = _core.BufferedBackend(backend, 1)
    assert _core.BufferedBackend.__text_signature__ == "(backend, buffer_size)"
    assert _core.BufferedBackend.save_decision.__doc__ == "Save a decision snapshot"
    assert not hasattr(buffered, "save") and not hasattr(buffered, "load")
    decisions = [decision(f"f{i}") for i in range(20)]
    ids = [buffered.save_decision(d) for d in decisions]
    assert {row[0] for row in rows(db_path)} == set(ids)
    assert backend.load_decision(ids[3]).function_name == "f3"
    with pytest.raises(TypeError, match="^argument 'decision': "):
        buffered.save_decision(_core.Snapshot("batch"))


def test_buffered_backend_raises_the_inner_error_then_saves_again(db_path):
    backend = _core.SqliteBackend(db_path)
    buffered = _core.BufferedBackend(backend, 2)
    with sqlite3.connect(db_path) as connection:
        connection.execute("CREATE TRIGGER no_insert BEFORE INSERT ON snapshots "
                           "BEGIN SELECT RAISE(ABORT, 'inserts refused'); END")
    for _ in range(3):  # through the writer task and through the caller in its turn
        with pytest.raises(RuntimeError, match="^Connection error: Failed to insert snapshot: inserts refused$"):
            buffered.save_decision(decision("refused"))
    with sqlite3.connect(db_path) as connection:
        connection.execute("DROP TRIGGER no_insert")
    saved = buffered.save_decision(decision("kept"))
    assert [row[0] for row in rows(db_path)] == [saved]


@pytest.mark.parametrize("given", [object(), None, _core.Snapshot("batch")])
def test_buffered_backend_refuses_other_backends(given):
    with pytest.raises(TypeError, match="^Invalid backend type$"):
        _core.BufferedBackend(given, 1)


def test_buffered_backend_argument_and_runtime_checks():
    with pytest.raises(OverflowError):
        _core.BufferedBackend(_core.SqliteBackend(None), -1)
    with pytest.raises(BaseException) as caught:
        _core.BufferedBackend(_core.SqliteBackend(None), 0)
    assert not isinstance(caught.value, Exception)
    assert str(caught.value) == "mpsc bounded channel requires buffer > 0"
    run_isolated("""
    from quillmere_ai import _core
    try:
        _core.BufferedBackend(object(), 1)
        raise AssertionError("accepted")
    except TypeError as error:   # the backend's class is checked before the runtime
        assert str(error) == "Invalid backend type"
    try:
        _core.BufferedBackend(_core.SqliteBackend(None), 1)
        raise AssertionError("accepted")
    except RuntimeError as error:
        assert str(error) == "Global runtime not initialized. Call quillmere_ai.init() first"
    """)
