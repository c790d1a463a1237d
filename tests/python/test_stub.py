"""The type stub names exactly what the module offers."""

import ast
from pathlib import Path

from quillmere_ai import _core

STUB = Path(__file__).resolve().parents[2] / "python" / "quillmere_ai" / "_core.pyi"


def test_stub_matches_the_module():
    tree = ast.parse(STUB.read_text())
    # Result classes are stubbed for typing but are not module attributes.
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef) and hasattr(_core, node.name)}
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    exported = [name for name in _core.__all__ if not name.startswith("__")]
    assert sorted(classes) + sorted(functions) == sorted(n for n in exported if isinstance(getattr(_core, n), type)) + \
        sorted(n for n in exported if not isinstance(getattr(_core, n), type))
    for name, node in classes.items():
        stubbed = {item.name for item in node.body if isinstance(item, ast.FunctionDef)} - {"__new__"}
        actual = {member for member in vars(getattr(_core, name)) if not member.startswith("__")}
        assert stubbed == actual, name


def replay_of_a_stored_decision():
    if not _core.is_initialized():
        _core.init()
    backend = _core.SqliteBackend(None)
    return _core.ReplayEngine(backend).replay(backend.save_decision(_core.DecisionSnapshot("f")), None)


def test_result_class_stubs_match_the_results():
    samples = {
        "ReplayResult": replay_of_a_stored_decision,
        "ReplayStats": lambda: _core.ReplayEngine(_core.SqliteBackend(None)).get_replay_stats([]),
        "DriftMetrics": lambda: _core.DriftCalculator().calculate_drift(["a", "b"]),
        "CostEstimate": lambda: _core.CostCalculator().estimate_cost("gpt-4", 1, 1),
        "BudgetStatus": lambda: _core.CostCalculator().check_budget(1.0, 2.0),
        "SanitizationResult": lambda: _core.Sanitizer().sanitize("write to a@b.com"),
        "Redaction": lambda: _core.Sanitizer().sanitize("write to a@b.com").redactions[0],
        "SanitizationJsonResult": lambda: _core.Sanitizer().sanitize_json({"k": "a@b.com"}),
    }
    tree = ast.parse(STUB.read_text())
    for node in tree.body:
        if isinstance(node, ast.ClassDef) and not hasattr(_core, node.name):
            result = samples[node.name]()
            assert type(result).__name__ == node.name
            stubbed = {item.name for item in node.body if isinstance(item, ast.FunctionDef)} - {"__new__"}
            actual = {member for member in vars(type(result)) if not member.startswith("__")}
            assert stubbed == actual, node.name
