"""The module object, its registration and the shape of its classes."""

import importlib
import sys
import weakref

import pytest

import quillmere_ai
from quillmere_ai import _core

CLASSES = [
    "Scorecard", "ExperimentMetadata", "AgentMetadata", "ToolCallMetadata", "HardwareMetadata", "DataRef",
    "Input", "Output", "ModelParameters", "ExecutionContext",
]

SAMPLES = {
    "Scorecard": lambda: _core.Scorecard(),
    "ExperimentMetadata": lambda: _core.ExperimentMetadata("e", 1, 3),
    "AgentMetadata": lambda: _core.AgentMetadata("a", "r"),
    "ToolCallMetadata": lambda: _core.ToolCallMetadata("t", "search", "{}"),
    "HardwareMetadata": lambda: _core.HardwareMetadata("gpu", "a100"),
    "DataRef": lambda: _core.DataRef("s3://x", "abc"),
    "Input": lambda: _core.Input("x", 1, "int"),
    "Output": lambda: _core.Output("y", 2, "int"),
    "ModelParameters": lambda: _core.ModelParameters("gpt-4"),
    "ExecutionContext": lambda: _core.ExecutionContext(),
}


# The whole registration, in order: classes, functions, attributes.
REGISTRATION_ORDER = CLASSES + [
    "DecisionSnapshot", "Snapshot", "SqliteBackend", "LakeFSBackend", "BufferedBackend", "DriftCalculator",
    "CostCalculator", "Sanitizer", "ReplayEngine", "ReplayPolicy", "SnapshotQuery", "QuillmereClient",
    "ValidatedClient", "init", "init_with_config", "is_initialized", "_shutdown_runtime", "count_tokens",
    "count_tokens_batch", "__version__", "__author__",
]
RESULT_CLASSES = ["ReplayResult", "ReplayStats", "DriftMetrics", "BudgetStatus", "CostEstimate", "Redaction",
                  "SanitizationResult", "SanitizationJsonResult"]


def test_names_are_registered_in_order_and_result_classes_are_not_attributes():
    assert list(_core.__all__) == REGISTRATION_ORDER
    assert all(hasattr(_core, name) for name in REGISTRATION_ORDER)
    assert not [name for name in RESULT_CLASSES if hasattr(_core, name)]


def test_import_is_idempotent_and_lists_names_in_order():
    again = importlib.import_module("quillmere_ai._core")
    assert again is _core
    del sys.modules["quillmere_ai._core"]
    try:
        assert importlib.import_module("quillmere_ai._core") is _core
    finally:
        sys.modules["quillmere_ai._core"] = _core
    names = list(_core.__all__)
    assert names[: len(CLASSES)] == CLASSES
    assert names[-2:] == ["__version__", "__author__"]
    assert _core.__version__ == "2.5.2"
    assert _core.__author__ == "Quillmere AI Team"
    assert _core.__doc__ == "Quillmere AI Python module"
    # The package exports the public names only, in the module's order.
    assert quillmere_ai.__all__ == [name for name in names if not name.startswith("_")]


def test_star_import_of_the_package_keeps_the_callers_dunder_names():
    namespace = {"__version__": "mine", "__author__": "me"}
    exec("from quillmere_ai import *", namespace)
    assert (namespace["__version__"], namespace["__author__"]) == ("mine", "me")
    assert "_shutdown_runtime" not in namespace
    assert namespace["SqliteBackend"] is _core.SqliteBackend


@pytest.mark.parametrize("name", CLASSES)
def test_class_shape(name):
    cls = getattr(_core, name)
    obj = SAMPLES[name]()
    assert cls.__module__ == "builtins"
    assert cls.__name__ == name
    assert cls.__doc__ == f"Python wrapper for {name}"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    with pytest.raises(AttributeError):
        obj.some_new_attribute = 1
    with pytest.raises(TypeError):
        weakref.ref(obj)
    assert str(obj) == repr(obj)
    assert obj == obj and obj != SAMPLES[name]()


def test_text_signatures():
    assert _core.Input.__text_signature__ == "(name, value, data_type)"
    assert _core.Scorecard.__text_signature__ == "()"
    assert _core.ExperimentMetadata.__text_signature__ == "(experiment_id, run_index, total_runs)"
    assert _core.Output.with_confidence.__text_signature__ == "($self, confidence)"
    assert _core.Input.to_dict.__text_signature__ == "($self)"
    assert _core.Output.with_confidence.__doc__ is None


def test_properties_are_read_only():
    with pytest.raises(AttributeError):
        _core.Input("x", 1, "int").name = "y"


def test_a_second_interpreter_cannot_import_the_module():
    from run_isolated import run_isolated

    run_isolated("""
    import _xxsubinterpreters as interpreters
    import quillmere_ai._core
    interpreter = interpreters.create()
    try:
        interpreters.run_string(interpreter, "import quillmere_ai._core")
        raise AssertionError("imported in a sub-interpreter")
    except interpreters.RunFailedError as error:
        assert "ImportError" in str(error) and "sub-interpreters" in str(error), error
    """)
