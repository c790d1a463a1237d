"""Python objects to JSON values and back, through Input.value."""

import collections
import decimal
import fractions
import math

import pytest

from quillmere_ai import _core

try:
    import numpy
except ImportError:  # pragma: no cover - numpy comes with the test environment
    numpy = None


class Plain:
    pass


def round_trip(value):
    return _core.Input("x", value, "any").value


@pytest.mark.parametrize(
    "given, expected",
    [
        (None, None),
        (True, True),
        (False, False),
        ("text", "text"),
        ("", ""),
        (0, 0),
        (-5, -5),
        (2**63 - 1, 2**63 - 1),
        (-(2**63), -(2**63)),
        (2**63, 9.223372036854776e18),
        (2**64, 1.8446744073709552e19),
        (2**1100, None),
        (3.0, 3.0),
        (float("nan"), None),
        (float("inf"), None),
        (float("-inf"), None),
        (decimal.Decimal("1.5"), 1.5),
        (fractions.Fraction(1, 4), 0.25),
        ((1, 2), None),
        ({1, 2}, None),
        (b"bytes", None),
        ([1, (2, 3), "a"], [1, None, "a"]),
        ({1: "x", "b": 2, None: 3}, {"b": 2}),
        (collections.OrderedDict([("b", 1), ("a", 2)]), {"a": 2, "b": 1}),
        (collections.UserDict({"a": 1}), None),
        ({"k": [{"n": [True, None]}]}, {"k": [{"n": [True, None]}]}),
    ],
)
def test_conversion_table(given, expected):
    got = round_trip(given)
    assert got == expected
    assert type(got) is type(expected)


def test_bool_before_int_and_float_kind_is_kept():
    assert round_trip(True) is True
    assert type(round_trip(1)) is int
    assert type(round_trip(1.0)) is float
    assert math.copysign(1.0, round_trip(-0.0)) == -1.0


def test_plain_objects_and_surrogate_text_become_null():
    assert round_trip(Plain()) is None
    assert round_trip("\ud800") is None
    assert round_trip({"\ud800": 1, "ok": 2}) == {"ok": 2}


def test_dict_keys_come_back_in_byte_order():
    value = round_trip({"b": 1, "a": 2, "é": 3, "Z": 4})
    assert list(value) == ["Z", "a", "b", "é"]
    assert list(_core.Input("x", {"b": 1, "a": 2}, "map").to_dict()["value"]) == ["a", "b"]


@pytest.mark.skipif(numpy is None, reason="numpy not installed")
def test_numpy_scalars():
    assert round_trip(numpy.bool_(True)) is True
    assert round_trip(numpy.int64(7)) == 7 and type(round_trip(numpy.int64(7))) is int
    assert round_trip(numpy.float32(0.5)) == 0.5


def test_subclasses_of_str_list_dict():
    class S(str):
        pass

    class L(list):
        pass

    class D(dict):
        pass

    assert round_trip(S("a")) == "a"
    assert round_trip(L([1])) == [1]
    assert round_trip(D(a=1)) == {"a": 1}


def test_list_that_shrinks_while_converted():
    victim = []

    class Shrinker:
        def __float__(self):
            victim.clear()
            return 1.0

    victim.extend([Shrinker(), 2, 3])
    assert round_trip(victim) == [1.0]


def test_list_that_grows_while_converted():
    victim = []

    class Grower:
        def __float__(self):
            victim.append(9)
            return 1.0

    victim.extend([Grower(), 2])
    assert round_trip(victim) == [1.0, 2]


def test_dict_changed_by_a_values_hook_raises_runtime_error():
    victim = {}

    class Mutator:
        def __float__(self):
            victim["new"] = 1
            return 1.0

    victim["a"] = Mutator()
    with pytest.raises(RuntimeError, match="^dictionary changed size during iteration$"):
        round_trip(victim)


class Raises:
    """Raises `error` from `hook`; the other number hook refuses the object."""

    def __init__(self, error, hook):
        self.error = error
        self.hook = hook

    def __index__(self):
        if self.hook == "__index__":
            raise self.error
        raise TypeError("not an index")

    def __float__(self):
        raise self.error


@pytest.mark.parametrize("hook", ["__index__", "__float__"])
@pytest.mark.parametrize(
    "error",
    [KeyboardInterrupt(), SystemExit(3), MemoryError("out"), RuntimeError("Already mutably borrowed")],
    ids=lambda e: type(e).__name__,
)
def test_errors_raised_in_number_hooks_propagate(hook, error):
    with pytest.raises(type(error)) as caught:
        round_trip([1, Raises(error, hook)])
    assert caught.value is error


def test_number_hooks_that_refuse_the_object_still_give_null():
    class Refuses:
        def __index__(self):
            raise TypeError("no")

        def __float__(self):
            raise OverflowError("too big")

    assert round_trip([Refuses(), 2]) == [None, 2]


MAX_LEVELS = 122  # what the deepest record around a value leaves of the reader's 127


def nested(levels):
    value = "innermost"
    for _ in range(levels):
        value = [value]
    return value


@pytest.mark.parametrize(
    "make",
    [lambda: nested(MAX_LEVELS + 1), lambda: {"k": nested(MAX_LEVELS)}, lambda: [nested(MAX_LEVELS)]],
    ids=["list", "dict", "list in list"],
)
def test_values_deeper_than_a_record_reads_back_are_refused(make):
    message = f"^value nested more than {MAX_LEVELS} levels deep"
    with pytest.raises(ValueError, match=message):
        _core.Input("x", make(), "deep")
    with pytest.raises(ValueError, match=message):
        _core.ModelParameters("m").with_parameter("k", make())
    assert round_trip(nested(MAX_LEVELS)) == nested(MAX_LEVELS)


@pytest.mark.parametrize("make", [lambda l: l.append(l), lambda l: l.append({"k": l})])
def test_self_containing_values_are_refused(make):
    value = []
    make(value)
    with pytest.raises(ValueError, match="or it contains itself"):
        _core.Input("x", value, "loop")
