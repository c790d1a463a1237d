"""Repeated calls leave the interpreter's total reference count unchanged.

Runs only on a debug interpreter (sys.gettotalrefcount exists) against a
module built with its headers; CI sets QUILL_REQUIRE_REFCOUNT_CHECK there.
"""

import gc
import os
import sys
from pathlib import Path

import pytest

from quillmere_ai import _core

if not hasattr(sys, "gettotalrefcount"):
    if os.environ.get("QUILL_REQUIRE_REFCOUNT_CHECK"):
        raise RuntimeError("the reference-count check needs a debug interpreter")
    pytest.skip("needs a debug interpreter", allow_module_level=True)


def exercise_parts():
    inp = _core.Input("x", {"a": [1, 2.5, None, True, "s"]}, "map")
    inp.name, inp.value, inp.data_type, inp.to_dict()
    out = _core.Output("o", [1, {"k": "v"}], "list").with_confidence(0.4)
    out.name, out.value, out.data_type, out.confidence, out.to_dict()
    model = _core.ModelParameters("m").with_provider("p").with_parameter("t", {"x": [1]})
    model.model_name, model.provider, model.parameters
    ctx = _core.ExecutionContext().with_runtime_version("3").with_dependency("a", "1")
    ctx.with_random_seed(5).with_env_var("K", "V")
    ctx.runtime_version, ctx.dependencies, ctx.random_seed, ctx.environment_variables
    _core.HardwareMetadata("gpu", "x").with_provider("aws").with_vram(8.0)
    call = _core.ToolCallMetadata("t", "n", "{}").with_result("r")
    _core.AgentMetadata("a", "r").with_handoff("b").add_tool_call(call)
    _core.Scorecard().add_score("a", 1.0, 2.0).composite_score
    _core.ExperimentMetadata("e", 1, 2)
    _core.DataRef("u", "f").with_version("v")


def exercise_records():
    d = _core.DecisionSnapshot("f").add_input(_core.Input("x", [1, {"a": None}], "list"))
    d.add_output(_core.Output("o", "v", "str")).with_model_parameters(_core.ModelParameters("m"))
    d.with_scorecard(_core.Scorecard()).with_agent(_core.AgentMetadata("a", "r"))
    d.with_hardware(_core.HardwareMetadata("g", "n")).add_tag("k", "v").with_module("m")
    d.with_execution_time(1.5).with_error("e", None).with_error("e", "t")
    d.function_name, d.module_name, d.execution_time_ms, d.inputs, d.outputs, d.tags, d.fingerprint()
    s = _core.Snapshot("batch").add_decision(d)
    s.snapshot_type, s.decisions
    q = _core.SnapshotQuery().with_function_name("f").with_module_name("m").with_limit(1).with_offset(2)
    repr(q.with_tag("a", "b"))


def exercise_storage_and_tools():
    if not _core.is_initialized():
        _core.init()
    backend = _core.SqliteBackend(None)
    decision = _core.DecisionSnapshot("f").add_output(_core.Output("o", {"k": [1, 2]}, "dict")).add_tag("t", "v")
    decision_id = backend.save_decision(decision)
    backend.load_decision(decision_id), backend.load(decision_id), backend.health_check()
    backend.query(_core.SnapshotQuery().with_tag("t", "v")), backend.delete("missing")
    _core.BufferedBackend(backend, 2).save_decision(decision)
    engine = _core.ReplayEngine(backend)
    result = engine.replay(decision_id, None)
    result.to_dict(), result.original_snapshot, result.replay_output, repr(result)
    policy = _core.ReplayPolicy("p").with_exact_match("function_name").with_similarity_threshold("module_name", 0.5)
    engine.replay_with_policy(decision_id, policy, "strict"), engine.validate(decision_id, policy)
    engine.replay_batch([decision_id, "missing"], None, 2), engine.get_replay_stats([decision_id]).to_dict()
    cost = _core.CostCalculator()
    cost.estimate_cost("gpt-4", 10, 5).to_dict(), cost.compare_models("gpt-4", "gpt-3.5-turbo", 10, 5)
    cost.check_budget(5.0, 10.0).to_dict(), cost.get_available_models(), repr(cost)
    drift = _core.DriftCalculator().calculate_drift(["a b", "a b", "a c", "zzz"])
    drift.to_dict(), drift.outliers, repr(drift)
    _core.count_tokens("hello world", "gpt-4o"), _core.count_tokens_batch(["a", "b b"], None)
    for call in (lambda: backend.load("missing"), lambda: engine.replay("missing", None),
                 lambda: engine.replay(decision_id, "bogus"), lambda: cost.estimate_cost("nope", 1, 1)):
        try:
            call()
        except (RuntimeError, ValueError):
            pass


_lakefs_server = []  # started by the first round that needs it


@pytest.fixture(scope="module", autouse=True)
def stop_lakefs_server():
    yield
    for server in _lakefs_server:
        server.stop()


def exercise_lakefs():
    if not _lakefs_server:
        sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "servers"))
        from process import ServerProcess
        _lakefs_server.append(ServerProcess("lakefs_server.py"))
    if not _core.is_initialized():
        _core.init()
    backend = _core.LakeFSBackend(_lakefs_server[0].url, "quill", "main", "AKIAQUILL", "quill-secret")
    decision = _core.DecisionSnapshot("f").add_output(_core.Output("o", {"k": [1, 2]}, "dict"))
    snapshot_id = backend.save(_core.Snapshot("batch").add_decision(decision))
    backend.flush(), backend.load(snapshot_id), backend.health_check()
    decision_id = _core.BufferedBackend(backend, 1).save_decision(decision)
    backend.load_decision(decision_id), _core.ReplayEngine(backend).replay(decision_id, None)
    for call in (lambda: backend.load("missing"), lambda: backend.delete("missing"),
                 lambda: _core.LakeFSBackend("u", "r", "b", "k", 5)):
        try:
            call()
        except (RuntimeError, TypeError):
            pass


def exercise_sanitizer():
    s = _core.Sanitizer()
    s.add_pattern("ticket", r"T-\d+")
    result = s.sanitize("T-1 123-45-6789 4111111111111111")
    result.sanitized, result.redaction_count, result.has_redactions, result.to_dict(), repr(result)
    for r in result.redactions:
        r.pii_type, r.start_position, r.end_position, r.original_length, r.to_dict(), repr(r)
    j = s.sanitize_json({"a": ["123-45-6789", 1, None], "b": {"c": 2.5}})
    j.sanitized, j.redaction_count, j.to_dict(), repr(j)
    s.analyze_pii("a@b.io"), s.contains_pii("x"), s.enabled, s.remove_pattern("ticket")
    s.set_enabled(False)
    _core.Sanitizer.disabled()
    for wrong in (lambda: s.add_pattern("x", "("), lambda: s.set_enabled(1), lambda: s.sanitize(5)):
        try:
            wrong()
        except (TypeError, ValueError):
            pass


def exercise_errors():
    for call in (
        lambda: _core.Input("x"),
        lambda: _core.Input(1, 2, "t"),
        lambda: _core.AgentMetadata("a", "r").add_tool_call(5),
        lambda: _core.ExperimentMetadata("e", -1, 1),
        lambda: _core.Snapshot("nope"),
        lambda: _core.Snapshot(None).add_decision(5),
    ):
        try:
            call()
        except (TypeError, OverflowError, ValueError):
            pass


@pytest.mark.parametrize(
    "exercise",
    [exercise_parts, exercise_records, exercise_storage_and_tools, exercise_lakefs, exercise_sanitizer,
     exercise_errors],
)
def test_no_reference_leaks(exercise):
    assert_no_reference_growth(exercise)


def test_client_leaks_no_references():
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "servers"))
    from process import ServerProcess

    if not _core.is_initialized():
        _core.init()
    with ServerProcess("validation_server.py") as server:
        def exercise_client():
            client = _core.QuillmereClient("k", server.url, 0)
            client.validate().permissions, client.permissions, client.has_permission("read"), repr(client)
            client.invalidate_cache()
            for call in (lambda: _core.QuillmereClient("", server.url), lambda: _core.QuillmereClient("k", 5),
                         lambda: _core.ValidatedClient()):
                try:
                    call()
                except (RuntimeError, TypeError):
                    pass

        assert_no_reference_growth(exercise_client)


def assert_no_reference_growth(exercise):
    for _ in range(20):
        exercise()
    gc.collect()
    before = sys.gettotalrefcount()
    for _ in range(200):
        exercise()
    gc.collect()
    after = sys.gettotalrefcount()
    # 200 rounds: a leak of one reference per round shows as >= 200.
    assert after - before < 50, f"reference count grew by {after - before}"
