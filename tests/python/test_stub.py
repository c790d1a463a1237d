"""The type stub names exactly what the module offers."""

import ast
from pathlib import Path

from quillmere_ai import _core

STUB = Path(__file__).resolve().parents[2] / "python" / "quillmere_ai" / "_core.pyi"


def test_stub_matches_the_module():
    tree = ast.parse(STUB.read_text())
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    exported = [name for name in _core.__all__ if not name.startswith("__")]
    assert sorted(classes) + sorted(functions) == sorted(n for n in exported if isinstance(getattr(_core, n), type)) + \
        sorted(n for n in exported if not isinstance(getattr(_core, n), type))
    for name, node in classes.items():
        stubbed = {item.name for item in node.body if isinstance(item, ast.FunctionDef)} - {"__new__"}
        actual = {member for member in vars(getattr(_core, name)) if not member.startswith("__")}
        assert stubbed == actual, name
