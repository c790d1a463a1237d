"""DriftCalculator and its DriftMetrics result."""

import math

import pytest
from hypothesis import given, settings, strategies as st

from quillmere_ai import _core


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        diagonal, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (ca != cb))
    return row[-1]


def pair_similarity(a, b):
    """The similarity of two outputs, read back through the consistency of the pair."""
    return _core.DriftCalculator().calculate_drift([a, b]).consistency_score


def test_class_surface():
    assert _core.DriftCalculator.__doc__ == "Python wrapper for DriftCalculator"
    assert _core.DriftCalculator.__text_signature__ == "()"
    assert _core.DriftCalculator.calculate_drift.__doc__ == "Calculate drift from list of outputs"
    assert _core.DriftCalculator.calculate_drift.__text_signature__ == "($self, outputs)"
    assert _core.DriftCalculator.with_similarity_threshold.__text_signature__ == "($self, threshold)"
    assert _core.DriftCalculator.similarity_threshold.__doc__ == "Get similarity threshold"

    metrics = _core.DriftCalculator().calculate_drift([])
    kind = type(metrics)
    assert kind.__name__ == "DriftMetrics" and kind.__module__ == "builtins"
    assert kind.__doc__ == "Python wrapper for DriftMetrics"
    assert not hasattr(_core, "DriftMetrics")
    with pytest.raises(TypeError, match="^No constructor defined for DriftMetrics$"):
        kind()
    assert kind.get_status.__text_signature__ == "($self, calculator)"
    assert kind.total_samples.__doc__ == "Get total samples (outliers count as proxy)"
    assert kind.outliers.__doc__ == "Get outliers as list of indices"
    with pytest.raises(AttributeError):
        metrics.drift_score = 0.5
    with pytest.raises(TypeError):
        class Sub(_core.DriftCalculator):
            pass


def test_spec_example_three_outputs():
    metrics = _core.DriftCalculator().calculate_drift(["A", "A", "B"])
    assert metrics.consistency_score == pytest.approx(1 / 3)
    assert metrics.drift_score == pytest.approx(2 / 3)
    assert metrics.agreement_rate == pytest.approx(2 / 3)
    assert metrics.consensus_output == "A"
    assert metrics.outliers == [2]
    assert metrics.consensus_confidence == "medium"
    assert metrics.total_samples == 1
    assert repr(metrics) == "DriftMetrics(consistency_score=0.333, drift_score=0.667)"
    assert str(metrics) == repr(metrics)
    assert metrics.to_dict() == {
        "consistency_score": metrics.consistency_score,
        "agreement_rate": metrics.agreement_rate,
        "drift_score": metrics.drift_score,
        "consensus_output": "A",
        "outliers": [2],
        "consensus_confidence": "medium",
        "total_samples": 1,
    }
    assert list(metrics.to_dict()) == ["consistency_score", "agreement_rate", "drift_score", "consensus_output",
                                       "outliers", "consensus_confidence", "total_samples"]


@pytest.mark.parametrize(
    "outputs, consensus, confidence",
    [
        ([], None, "none"),
        (["only"], "only", "high"),
        (("x", "y"), "x", "medium"),  # a tuple serves; no majority, equal means: the first
        (["a", "b", "c"], "a", "low"),
        (["same"] * 10, "same", "high"),
    ],
)
def test_consensus_and_confidence(outputs, consensus, confidence):
    metrics = _core.DriftCalculator().calculate_drift(outputs)
    assert (metrics.consensus_output, metrics.consensus_confidence) == (consensus, confidence)
    if len(outputs) < 2:
        assert (metrics.consistency_score, metrics.agreement_rate, metrics.drift_score) == (1.0, 1.0, 0.0)
        assert metrics.outliers == [] and metrics.total_samples == 0
    assert repr(metrics) == "DriftMetrics(consistency_score={:.3f}, drift_score={:.3f})".format(
        metrics.consistency_score, metrics.drift_score)


@pytest.mark.parametrize(
    "a, b, expected",
    [
        ("100", "90", 1 - 10 / 95),
        ("0", "0.0", 1.0),
        ("-5", "5", 0.0),
        ("1e3", "1000", 1.0),
        ("inf", "Infinity", 1.0),  # equal numbers, infinities of one sign included
        ("1e400", "1e401", 1.0),
        ("inf", "-inf", 0.0),
        ("1_0", "10", 2 / 3),  # not a float text here, so compared as text
        (" 1", "1", 0.5),
        ("kitten", "sitting", 1 - 3 / 7),
        ("héllo wörld", "hello world", 1 - 2 / 11),
        ("😀" * 70, "😀" * 69 + "x", 1 - 1 / 70),
    ],
)
def test_output_similarity(a, b, expected):
    assert pair_similarity(a, b) == pytest.approx(expected)
    assert pair_similarity(b, a) == pair_similarity(a, b)


@settings(max_examples=300, deadline=None)
@given(st.text(alphabet="abé日😀 ", max_size=150), st.text(alphabet="abé日😀 ", max_size=150))
def test_text_similarity_is_normalized_edit_distance(a, b):
    longer = max(len(a), len(b))
    expected = 1.0 if a == b else 1 - edit_distance(a, b) / longer
    assert pair_similarity(a, b) == pytest.approx(expected, abs=1e-12)


def test_outliers_against_the_consensus():
    # Ten characters against the majority 'aaaaaaaaaa': 0.6 is not below
    # 0.85 * 0.7 = 0.595, 0.5 is.
    outputs = ["aaaaaaaaaa", "aaaaaabbbb", "aaaaaaaaaa", "aaaaabbbbb", "aaaaaaaaaa"]
    metrics = _core.DriftCalculator().calculate_drift(outputs)
    assert metrics.outliers == [3]
    assert metrics.total_samples == 1


def test_threshold():
    calculator = _core.DriftCalculator()
    assert calculator.similarity_threshold == 0.85
    assert repr(calculator) == "DriftCalculator(similarity_threshold=0.85)"
    for bad in (1.5, -0.1, math.nan, math.inf):
        with pytest.raises(ValueError, match=r"^Similarity threshold must be between 0\.0 and 1\.0$"):
            calculator.with_similarity_threshold(bad)
        assert calculator.similarity_threshold == 0.85
    assert calculator.with_similarity_threshold(1) is None
    assert calculator.similarity_threshold == 1.0
    assert repr(calculator) == "DriftCalculator(similarity_threshold=1)"
    calculator.with_similarity_threshold(threshold=0)
    assert repr(calculator) == "DriftCalculator(similarity_threshold=0)"
    # A threshold of 0 puts everything in one cluster and makes nothing an outlier.
    metrics = calculator.calculate_drift(["abc", "xyz", "123"])
    assert (metrics.agreement_rate, metrics.outliers, metrics.consensus_confidence) == (1.0, [], "high")
    with pytest.raises(TypeError):
        calculator.with_similarity_threshold("0.5")


def test_status_uses_fixed_bounds():
    strict = _core.DriftCalculator()
    strict.with_similarity_threshold(1.0)
    cases = [(["a", "a"], "stable"), (["aaaaa", "aaaab"], "drifting"), (["ab", "ba"], "critical"),
             (["aaaaa", "aaaab", "aaaaa"], "stable")]
    for outputs, status in cases:
        metrics = strict.calculate_drift(outputs)
        assert metrics.get_status(strict) == status
        assert metrics.get_status(calculator=_core.DriftCalculator()) == status
    # 0.5 exactly is drifting; the pair '100', '60' gives 1 - 40 / 80.
    assert strict.calculate_drift(["100", "60"]).get_status(strict) == "drifting"
    with pytest.raises(TypeError, match="^argument 'calculator': ") as caught:
        metrics.get_status(0.85)
    assert isinstance(caught.value.__cause__, TypeError)


@pytest.mark.parametrize("outputs", ["abc", ["a", 1], [None], 5, [b"bytes"]])
def test_outputs_must_be_a_sequence_of_str(outputs):
    with pytest.raises(TypeError, match="^argument 'outputs': "):
        _core.DriftCalculator().calculate_drift(outputs)


def test_lone_surrogate_is_refused():
    with pytest.raises(UnicodeEncodeError):
        _core.DriftCalculator().calculate_drift(["\ud800"])


def test_results_are_independent():
    calculator = _core.DriftCalculator()
    first = calculator.calculate_drift(["a", "b", "a"])
    first.outliers.append(99)
    assert first.outliers == [1]
    calculator.with_similarity_threshold(0.0)
    assert first.outliers == [1]
