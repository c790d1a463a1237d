"""The part classes of a decision: constructors, builders and properties."""

import math

from quillmere_ai import _core


def test_input_and_output_values():
    given = _core.Input("x", {"b": 1, "a": [1, 2]}, "map")
    assert given.to_dict() == {"name": "x", "value": {"a": [1, 2], "b": 1}, "data_type": "map"}
    assert list(given.to_dict()) == ["name", "value", "data_type"]
    assert _core.Input("x", (1, 2), "tuple").value is None

    out = _core.Output("o", 1, "int")
    assert out.confidence is None
    assert out.to_dict() == {"name": "o", "value": 1, "data_type": "int", "confidence": None}
    assert out.with_confidence(1.7).to_dict()["confidence"] == 1.0
    assert math.isnan(out.with_confidence(float("nan")).to_dict()["confidence"])


def test_builders_return_the_same_object():
    out = _core.Output("o", 1, "int")
    assert out.with_confidence(0.5) is out
    model = _core.ModelParameters("gpt-4")
    assert model.with_provider("openai").with_parameter("t", 0.5) is model
    context = _core.ExecutionContext()
    assert context.with_runtime_version("3.11").with_dependency("a", "1").with_env_var("K", "V") is context
    hardware = _core.HardwareMetadata("gpu", "a100")
    assert hardware.with_provider("aws").with_vram(16) is hardware
    call = _core.ToolCallMetadata("t", "search", "{}")
    assert call.with_result("ok") is call
    ref = _core.DataRef("s3://bucket/key", "abc")
    assert ref.with_version("v1") is ref


def test_model_parameters():
    model = _core.ModelParameters("gpt-4")
    assert (model.model_name, model.provider, model.parameters) == ("gpt-4", None, {})
    model.with_parameter("t", 0.5).with_parameter("t", None).with_parameter("n", [1, {"z": 2}])
    assert model.parameters == {"n": [1, {"z": 2}], "t": None}
    assert model.with_provider("openai").provider == "openai"


def test_execution_context():
    context = _core.ExecutionContext()
    assert (context.runtime_version, context.dependencies, context.random_seed, context.environment_variables) == (
        None, {}, None, {})
    context.with_dependency("numpy", "1.0").with_dependency("numpy", "2.0").with_env_var("A", "1")
    context.with_random_seed(-1).with_runtime_version("3.11")
    assert context.dependencies == {"numpy": "2.0"}
    assert context.environment_variables == {"A": "1"}
    assert (context.random_seed, context.runtime_version) == (-1, "3.11")


def test_property_results_are_copies():
    model = _core.ModelParameters("m").with_parameter("k", [1])
    model.parameters["k"].append(2)
    assert model.parameters == {"k": [1]}


def test_scorecard_composite():
    assert _core.Scorecard().composite_score == 0.0
    assert _core.Scorecard().add_score("a", 1.0, 3.0).add_score("b", 0.0, 1.0).composite_score == 0.75
    assert abs(_core.Scorecard().add_score("a", 0.8, 2.0).add_score("b", 0.2, 1.0).composite_score - 0.6) < 1e-12
    assert _core.Scorecard().add_score("a", 0.5, 0.0).composite_score == 0.0
    assert _core.Scorecard().add_score("a", 0.5, 1.0).add_score("b", 0.7, -1.0).composite_score == 0.0
    assert _core.Scorecard().add_score("a", 0.5, 3.0).add_score("a", 0.9, 1.0).composite_score == 0.9


def test_agent_and_tool_calls_are_copied_in():
    agent = _core.AgentMetadata("agent", "planner")
    call = _core.ToolCallMetadata("t1", "search", '{"q": 1}')
    assert agent.add_tool_call(call).add_tool_call(call) is agent
    call.with_result("changed later")  # the agent holds its own copies
