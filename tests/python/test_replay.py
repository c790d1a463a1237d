"""The replay engine from Python, over decisions saved in a SQLite backend."""

import pytest

from quillmere_ai import _core
from run_isolated import run_isolated


@pytest.fixture(scope="module", autouse=True)
def runtime():
    if not _core.is_initialized():
        _core.init()


@pytest.fixture
def backend(tmp_path):
    return _core.SqliteBackend(str(tmp_path / "decisions.db"))


@pytest.fixture
def engine(backend):
    return _core.ReplayEngine(backend)


def saved(backend, *values, time_ms=12.5, function_name="classify"):
    d = _core.DecisionSnapshot(function_name)
    for value in values:
        d.add_output(_core.Output("answer", value, "str"))
    if time_ms is not None:
        d.with_execution_time(time_ms)
    return backend.save_decision(d)


def breaking_policy():
    # A decision is judged against itself (similarity 1): only a threshold above 1 is out of reach.
    return _core.ReplayPolicy("p").with_similarity_threshold("output", 1.5)


VIOLATION = {
    "rule_name": "output",
    "field": "output",
    "expected": "Similarity >= 1.5",
    "actual": "1",
    "message": "Semantic similarity below threshold of 1.5",
}


def test_replay_hands_back_recorded_output_and_time(backend, engine):
    sid = saved(backend, "yes", "second")
    for mode in ("strict", "tolerant", None):
        result = engine.replay(sid, mode)
        assert (result.status, result.outputs_match, result.execution_time_ms) == ("success", True, 12.5)
        assert result.replay_output == "yes"
        assert result.policy_violations == []
        assert repr(result) == "ReplayResult(status='success', outputs_match=true)"
        assert result.to_dict() == {"status": "success", "outputs_match": True, "execution_time_ms": 12.5,
                                    "replay_output": "yes", "policy_violations": []}
    first, second = result.original_snapshot, result.original_snapshot
    assert first is not second
    assert first.function_name == second.function_name == "classify"


def test_validation_only_times_the_load_and_copies_no_output(backend, engine):
    result = engine.replay(saved(backend, "yes"), "validation_only")
    assert (result.status, result.outputs_match, result.replay_output) == ("success", True, None)
    assert result.execution_time_ms != 12.5
    assert "replay_output" not in result.to_dict()


@pytest.mark.parametrize("values, expected_keys", [((), 4), ((None,), 5)])
def test_replay_output_key_only_when_there_is_an_output(backend, engine, values, expected_keys):
    result = engine.replay(saved(backend, *values), None)
    assert result.replay_output is None
    as_dict = result.to_dict()
    assert len(as_dict) == expected_keys
    assert list(as_dict)[:3] == ["status", "outputs_match", "execution_time_ms"]
    if expected_keys == 5:
        assert as_dict["replay_output"] is None


def test_json_output_converted_anew_at_every_access(backend, engine):
    result = engine.replay(saved(backend, {"k": [1, 2.5, "x"]}), None)
    first = result.replay_output
    assert first == {"k": [1, 2.5, "x"]}
    first["k"].append(3)
    assert result.replay_output == {"k": [1, 2.5, "x"]}


def test_missing_id_errors(engine):
    with pytest.raises(RuntimeError) as replayed:
        engine.replay("absent", None)
    assert str(replayed.value).startswith("Snapshot not found: Failed to load snapshot absent: ")
    with pytest.raises(RuntimeError) as with_policy:
        engine.replay_with_policy("absent", breaking_policy(), None)
    assert str(with_policy.value) == str(replayed.value)
    with pytest.raises(RuntimeError) as validated:
        engine.validate("absent", breaking_policy())
    assert str(validated.value).startswith("Snapshot not found: ")
    assert "Failed to load snapshot" not in str(validated.value)


@pytest.mark.parametrize("call", [
    lambda e: e.replay("x", "STRICT"),
    lambda e: e.replay_with_policy("x", _core.ReplayPolicy("p"), "fast"),
    lambda e: e.replay_batch(["x"], "", None),
])
def test_invalid_mode_is_refused_before_loading(engine, call):
    with pytest.raises(ValueError, match="^Invalid replay mode: "):
        call(engine)


def test_arguments_are_checked(backend, engine):
    with pytest.raises(TypeError):
        engine.replay("x")  # mode has no default
    with pytest.raises(TypeError):
        engine.replay_batch("ab", None, None)  # a str is not a list of ids
    with pytest.raises(OverflowError):
        engine.replay_batch(["x"], None, -1)
    with pytest.raises(TypeError):
        engine.validate("x", "not a policy")
    assert engine.replay(snapshot_id=saved(backend, "y"), mode=None).status == "success"


@pytest.mark.parametrize("storage", [None, "path.db", 3])
def test_engine_needs_a_sqlite_backend(storage):
    with pytest.raises(TypeError, match="^Storage must be SqliteBackend or LakeFSBackend$"):
        _core.ReplayEngine(storage)


def test_engine_refuses_buffered_backend(backend):
    with pytest.raises(TypeError, match="^Storage must be SqliteBackend or LakeFSBackend$"):
        _core.ReplayEngine(_core.BufferedBackend(backend, 4))


def test_engine_keeps_the_connection_after_the_backend_object_goes(tmp_path):
    backend = _core.SqliteBackend(str(tmp_path / "d.db"))
    sid = saved(backend, "kept")
    engine = _core.ReplayEngine(backend)
    del backend
    assert engine.replay(sid, None).replay_output == "kept"
    assert engine.default_mode == "tolerant"
    assert repr(engine) == "ReplayEngine()"


def test_policy_builders_chain_on_the_same_object():
    policy = _core.ReplayPolicy("p")
    assert policy.with_exact_match("output").with_similarity_threshold("output", float("nan")) is policy
    assert (policy.name, policy.rule_count) == ("p", 2)
    assert repr(policy) == "ReplayPolicy(name='p', rules=2)"
    assert repr(_core.ReplayPolicy("it's")) == "ReplayPolicy(name='it's', rules=0)"


def test_replay_with_policy_and_validate(backend, engine):
    sid = saved(backend, "yes")
    failed = engine.replay_with_policy(sid, breaking_policy(), None)
    assert (failed.status, failed.outputs_match, failed.replay_output) == ("failed", True, "yes")
    assert failed.policy_violations == [VIOLATION]
    assert list(failed.policy_violations[0]) == ["rule_name", "field", "expected", "actual", "message"]
    assert failed.to_dict()["policy_violations"] == [VIOLATION]

    passing = _core.ReplayPolicy("q").with_exact_match("output").with_similarity_threshold("Output", 9.0)
    assert engine.replay_with_policy(sid, passing, "strict").status == "success"
    assert engine.validate(sid, passing) == []
    assert engine.validate(sid, breaking_policy()) == [VIOLATION]


def test_replay_batch_keeps_results_in_request_order(backend, engine):
    a = saved(backend, "a", function_name="fa")
    c = saved(backend, "c", function_name="fc")
    results = engine.replay_batch([a, "missing", c, a], None, None)
    assert [r.original_snapshot.function_name for r in results] == ["fa", "fc", "fa"]
    assert [r.replay_output for r in engine.replay_batch((c, a), "strict", 1)] == ["c", "a"]
    assert engine.replay_batch(["missing"], None, 2) == []
    assert engine.replay_batch([], None, None) == []


def test_replay_stats(backend, engine):
    a = saved(backend, "a", time_ms=10.0)
    b = saved(backend, "b", time_ms=20.0)
    stats = engine.get_replay_stats([a, "missing", b])
    assert stats.to_dict() == {
        "total_replays": 3, "successful_replays": 2, "failed_replays": 1, "exact_matches": 2, "mismatches": 0,
        "average_execution_time_ms": 15.0, "total_execution_time_ms": 30.0, "success_rate": pytest.approx(2 / 3),
    }
    assert list(stats.to_dict()) == ["total_replays", "successful_replays", "failed_replays", "exact_matches",
                                     "mismatches", "average_execution_time_ms", "total_execution_time_ms",
                                     "success_rate"]
    assert (stats.total_replays, stats.successful_replays, stats.failed_replays) == (3, 2, 1)
    assert (stats.exact_matches, stats.mismatches) == (2, 0)
    assert (stats.total_execution_time_ms, stats.average_execution_time_ms) == (30.0, 15.0)
    assert repr(stats) == "ReplayStats(total=3, success_rate=66.7%)"

    empty = engine.get_replay_stats([])
    assert (empty.total_replays, empty.success_rate, empty.average_execution_time_ms) == (0, 0.0, 0.0)
    assert repr(empty) == "ReplayStats(total=0, success_rate=0.0%)"


def test_result_classes_are_not_module_attributes_and_cannot_be_made(backend, engine):
    assert not hasattr(_core, "ReplayResult") and not hasattr(_core, "ReplayStats")
    result = engine.replay(saved(backend, "x"), None)
    with pytest.raises(TypeError):
        type(result)()
    with pytest.raises(TypeError):
        type(engine.get_replay_stats([]))()


def test_docs(backend, engine):
    assert (_core.ReplayEngine.__doc__, _core.ReplayEngine.__text_signature__) == (
        "Python wrapper for ReplayEngine", "(storage)")
    assert _core.ReplayPolicy.__text_signature__ == "(name)"
    assert type(engine.replay(saved(backend, "x"), None)).__doc__ == "Python wrapper for ReplayResult"
    assert _core.ReplayEngine.replay.__doc__.endswith("Replay a snapshot")
    assert _core.ReplayEngine.default_mode.__doc__ == "Get default replay mode"
    assert _core.ReplayPolicy.with_similarity_threshold.__doc__.endswith("Add similarity threshold rule")


def test_engine_methods_need_the_runtime_but_construction_does_not(tmp_path):
    run_isolated(f"""
        from quillmere_ai import _core
        engine = _core.ReplayEngine(_core.SqliteBackend({str(tmp_path / "d.db")!r}))
        policy = _core.ReplayPolicy("p").with_exact_match("output")
        calls = [lambda: engine.replay("x", None), lambda: engine.replay_with_policy("x", policy, None),
                 lambda: engine.replay_batch(["x"], None, None), lambda: engine.validate("x", policy),
                 lambda: engine.get_replay_stats(["x"])]
        for call in calls:
            try:
                call()
            except RuntimeError as error:
                assert str(error) == "Global runtime not initialized. Call quillmere_ai.init() first", error
            else:
                raise AssertionError("ran without a runtime")
        try:
            engine.replay("x", "STRICT")
        except ValueError as error:
            assert str(error) == "Invalid replay mode: STRICT"
    """)
