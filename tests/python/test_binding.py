"""Argument binding, conversions and borrows, exercised through the part classes."""

import math

import pytest

from quillmere_ai import _core


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: _core.Input("x", 1), "Input.__new__() missing 1 required positional argument: 'data_type'"),
        (lambda: _core.Input("x"), "Input.__new__() missing 2 required positional arguments: 'value' and 'data_type'"),
        (lambda: _core.ToolCallMetadata(),
         "ToolCallMetadata.__new__() missing 3 required positional arguments: 'tool_id', 'tool_name', and 'arguments'"),
        (lambda: _core.Input("x", 1, "int", 4), "Input.__new__() takes 3 positional arguments but 4 were given"),
        (lambda: _core.Scorecard(1), "Scorecard.__new__() takes 0 positional arguments but 1 was given"),
        (lambda: _core.Input("x", 1, "int", x=1), "Input.__new__() got an unexpected keyword argument 'x'"),
        (lambda: _core.Input("x", 1, "int", name="y"), "Input.__new__() got multiple values for argument 'name'"),
        (lambda: _core.Output("o", 1, "t").with_confidence(),
         "Output.with_confidence() missing 1 required positional argument: 'confidence'"),
        (lambda: _core.Output("o", 1, "t").with_confidence(1, 2),
         "Output.with_confidence() takes 1 positional arguments but 2 were given"),
    ],
)
def test_argument_binding_errors(call, message):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == message


def test_keywords_bind_like_positions():
    ref = _core.Input(data_type="int", value=3, name="x")
    assert (ref.name, ref.value, ref.data_type) == ("x", 3, "int")
    agent = _core.AgentMetadata("a", "r")
    assert agent.with_handoff(**{"from": "b"}) is agent


def test_wrong_class_argument_is_wrapped_with_its_cause():
    agent = _core.AgentMetadata("a", "r")
    with pytest.raises(TypeError) as caught:
        agent.add_tool_call(5)
    assert str(caught.value) == "argument 'tool_call': 'int' object cannot be converted to 'ToolCallMetadata'"
    assert isinstance(caught.value.__cause__, TypeError)
    assert str(caught.value.__cause__) == "'int' object cannot be converted to 'ToolCallMetadata'"
    with pytest.raises(TypeError, match="argument 'name': 'int' object cannot be converted to 'str'"):
        _core.Input(1, "v", "str")
    with pytest.raises(TypeError, match="argument 'data_type'"):
        _core.Input("x", "v", 2)


def test_self_of_another_class_is_refused():
    with pytest.raises(TypeError):
        _core.Output.with_confidence(_core.Input("x", 1, "int"), 0.5)


def test_lone_surrogate_raises_unicode_error_unwrapped():
    with pytest.raises(UnicodeEncodeError):
        _core.Input("\ud800", 1, "int")


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.mark.parametrize(
    "make, error",
    [
        (lambda: _core.ExperimentMetadata("e", -1, 3), OverflowError),
        (lambda: _core.ExperimentMetadata("e", 2**32, 3), OverflowError),
        (lambda: _core.ExperimentMetadata("e", 2**64, 3), OverflowError),
        (lambda: _core.ExperimentMetadata("e", 1.0, 3), TypeError),
        (lambda: _core.ExecutionContext().with_random_seed(2**63), OverflowError),
        (lambda: _core.ExecutionContext().with_random_seed(-(2**63) - 1), OverflowError),
        (lambda: _core.ExecutionContext().with_random_seed(1.5), TypeError),
        (lambda: _core.Output("o", 1, "t").with_confidence(2**1024), OverflowError),
        (lambda: _core.Output("o", 1, "t").with_confidence("0.5"), TypeError),
        (lambda: _core.HardwareMetadata("g", "x").with_vram(None), TypeError),
    ],
)
def test_number_conversion_errors(make, error):
    with pytest.raises(error):
        make()


def test_uint32_range_texts_and_limits():
    with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
        _core.ExperimentMetadata("e", 2**32, 3)
    with pytest.raises(OverflowError, match="^out of range integral type conversion attempted$"):
        _core.ExperimentMetadata("e", -1, 3)
    _core.ExperimentMetadata("e", 4294967295, Index(0))
    assert _core.ExecutionContext().with_random_seed(Index(-(2**63))).random_seed == -(2**63)
    assert _core.ExecutionContext().with_random_seed(2**63 - 1).random_seed == 2**63 - 1


class Reentrant:
    """A number whose conversion calls back into the object being changed."""

    def __init__(self, target, action):
        self.target = target
        self.action = action

    def __float__(self):
        self.action(self.target)
        return 0.5

    def __index__(self):
        self.action(self.target)
        return 1


def test_property_read_during_builder_sees_exclusive_borrow():
    output = _core.Output("o", 1, "t")
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        output.with_confidence(Reentrant(output, lambda o: o.confidence))
    assert output.confidence is None  # nothing changed
    assert output.with_confidence(0.3) is output  # and the borrow was released


def test_builder_during_builder_sees_borrow():
    context = _core.ExecutionContext()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        context.with_random_seed(Reentrant(context, lambda c: c.with_runtime_version("x")))
    assert context.runtime_version is None
    assert context.with_random_seed(3).random_seed == 3


def test_nan_and_extreme_confidences():
    out = _core.Output("o", 1, "t")
    assert out.with_confidence(-0.5).confidence == 0.0
    assert out.with_confidence(1.7).confidence == 1.0
    assert out.with_confidence(0.25).confidence == 0.25
    assert math.isnan(out.with_confidence(float("nan")).confidence)


class LyingLength:
    """A sequence whose __len__ claims far more items than it has."""

    def __init__(self, length):
        self.length = length

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        if index >= 2:
            raise IndexError("only two items")
        return "a"


def sequence_takers():
    _core.init() if not _core.is_initialized() else None
    engine = _core.ReplayEngine(_core.SqliteBackend(None))
    return {
        "count_tokens_batch": lambda s: _core.count_tokens_batch(s, "gpt-4o"),
        "calculate_drift": lambda s: _core.DriftCalculator().calculate_drift(s),
        "replay_batch": lambda s: engine.replay_batch(s, None, None),
        "get_replay_stats": lambda s: engine.get_replay_stats(s),
    }


@pytest.mark.parametrize("length", [2**62, 2**40])
@pytest.mark.parametrize("name", ["count_tokens_batch", "calculate_drift", "replay_batch", "get_replay_stats"])
def test_a_sequence_that_lies_about_its_length_fails_with_an_ordinary_error(name, length):
    with pytest.raises(IndexError, match="only two items"):
        sequence_takers()[name](LyingLength(length))
