"""DecisionSnapshot, Snapshot and SnapshotQuery from Python."""

import hashlib
import json

import pytest

from quillmere_ai import _core


def full_decision():
    return (
        _core.DecisionSnapshot("score_applicant")
        .with_module("loans.scoring")
        .add_input(_core.Input("income", 52000, "int"))
        .add_input(_core.Input("history", [1, 0, 1], "list"))
        .add_output(_core.Output("decision", "approve", "str").with_confidence(0.9))
        .with_model_parameters(_core.ModelParameters("gpt-4o").with_provider("openai"))
        .with_scorecard(_core.Scorecard().add_score("accuracy", 0.5, 1.0))
        .with_agent(_core.AgentMetadata("a1", "reviewer"))
        .with_hardware(_core.HardwareMetadata("gpu", "a100"))
        .with_execution_time(12.5)
        .add_tag("team", "risk")
    )


def test_new_decision_is_empty():
    decision = _core.DecisionSnapshot("f")
    assert decision.function_name == "f"
    assert (decision.module_name, decision.execution_time_ms) == (None, None)
    assert (decision.inputs, decision.outputs, decision.tags) == ([], [], {})
    assert _core.DecisionSnapshot.__text_signature__ == "(function_name)"
    assert _core.DecisionSnapshot.__doc__ == "Python wrapper for DecisionSnapshot"


def test_builders_return_self_and_fill_the_decision():
    decision = _core.DecisionSnapshot("f")
    assert decision.with_module("m") is decision
    assert decision.add_tag("k", "a").add_tag("k", "b") is decision
    assert decision.with_error("failed", None) is decision
    assert decision.module_name == "m"
    assert decision.tags == {"k": "b"}
    full = full_decision()
    assert [i.to_dict() for i in full.inputs] == [
        {"name": "income", "value": 52000, "data_type": "int"},
        {"name": "history", "value": [1, 0, 1], "data_type": "list"},
    ]
    assert full.outputs[0].confidence == 0.9
    assert full.execution_time_ms == 12.5


def test_decisions_hold_copies():
    inp = _core.Input("x", 1, "int")
    out = _core.Output("y", 2, "int")
    decision = _core.DecisionSnapshot("f").add_input(inp).add_output(out)
    out.with_confidence(0.1)
    assert decision.outputs[0].confidence is None
    decision.outputs[0].with_confidence(0.7)
    assert decision.outputs[0].confidence is None

    snapshot = _core.Snapshot("batch").add_decision(decision)
    decision.add_tag("later", "1")
    assert snapshot.decisions[0].tags == {}
    snapshot.decisions[0].add_tag("copy", "1")
    assert snapshot.decisions[0].tags == {}


def test_snapshot_types():
    assert _core.Snapshot(None).snapshot_type == "decision"
    for text in ("decision", "batch", "session"):
        assert _core.Snapshot(text).snapshot_type == text
    for bad in ("Batch", "", "DECISION"):
        with pytest.raises(ValueError) as caught:
            _core.Snapshot(bad)
        assert str(caught.value) == f"Invalid snapshot type: '{bad}'. Use 'decision', 'batch', or 'session'."
    with pytest.raises(TypeError, match="^argument 'snapshot_type': "):
        _core.Snapshot(1)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'snapshot_type'"):
        _core.Snapshot()


def test_add_decision_type_errors():
    snapshot = _core.Snapshot("batch")
    with pytest.raises(TypeError) as caught:
        snapshot.add_decision(5)
    assert str(caught.value) == "argument 'decision': 'int' object cannot be converted to 'DecisionSnapshot'"
    assert str(caught.value.__cause__) == "'int' object cannot be converted to 'DecisionSnapshot'"
    with pytest.raises(TypeError):
        _core.Snapshot.add_decision(5, _core.DecisionSnapshot("f"))


def test_decision_argument_under_exclusive_borrow_is_refused():
    decision = _core.DecisionSnapshot("f")
    snapshot = _core.Snapshot("batch")

    class Reenter:
        def __float__(self):
            snapshot.add_decision(decision)  # decision is being changed right now
            return 1.0

    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        decision.with_execution_time(Reenter())
    assert snapshot.decisions == [] and decision.execution_time_ms is None


def test_fingerprint_follows_its_rules():
    decision = (
        _core.DecisionSnapshot("predict")
        .add_input(_core.Input("a", {"z": 1, "b": [True, None]}, "dict"))
        .add_input(_core.Input("n", "text", "str"))
        .with_model_parameters(_core.ModelParameters("gpt-4"))
        .add_output(_core.Output("o", 1, "int"))
    )
    pieces = "predict" + "a" + '{"b":[true,null],"z":1}' + "n" + '"text"' + "gpt-4"
    assert decision.fingerprint() == hashlib.sha256(pieces.encode()).hexdigest()
    # Identity, time, outputs and tags do not enter it.
    twin = (
        _core.DecisionSnapshot("predict")
        .add_input(_core.Input("a", {"b": [True, None], "z": 1}, "dict"))
        .add_input(_core.Input("n", "text", "str"))
        .with_model_parameters(_core.ModelParameters("gpt-4"))
        .add_tag("x", "y")
    )
    assert twin.fingerprint() == decision.fingerprint()
    assert len(decision.fingerprint()) == 64


def test_snapshot_query():
    query = _core.SnapshotQuery()
    assert repr(query) == "SnapshotQuery(function_name=None)"
    assert query.with_function_name("score") is query
    assert repr(query) == 'SnapshotQuery(function_name=Some("score"))'
    assert repr(_core.SnapshotQuery().with_function_name('a"b\\c\n\t\0')) == \
        'SnapshotQuery(function_name=Some("a\\"b\\\\c\\n\\t\\0"))'
    assert repr(_core.SnapshotQuery().with_function_name("e\u0301\x07")) == \
        'SnapshotQuery(function_name=Some("e\\u{301}\\u{7}"))'
    # separators, format characters and marks outside the common blocks too
    assert repr(_core.SnapshotQuery().with_function_name("a\u3000\u0600\u094d")) == \
        'SnapshotQuery(function_name=Some("a\\u{3000}\\u{600}\\u{94d}"))'
    with pytest.raises(OverflowError):
        query.with_limit(-1)
    with pytest.raises(OverflowError):
        query.with_offset(2**64)
    assert query.with_limit(0).with_offset(2**64 - 1).with_tag("a", "1").with_tag("a", "2") is query
    assert str(query) == repr(query)
