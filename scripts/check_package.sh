#!/usr/bin/env bash
# Checks the package as packagers and type checkers meet it:
# - a wheel built from the tree and one built from the source archive are
#   byte for byte the same (the archive is complete, the build reproducible
#   in any folder), and the module in it is stripped;
# - mypy's stubtest finds the stub true to the built module;
# - mypy --strict accepts the README's example and the demonstration.
# Runs on the test environment made by scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
python="$PWD/.venv/bin/python"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"  # the wheel's file times
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"

wheel() {  # wheel SOURCE_FOLDER OUT_FOLDER
  "$python" -m pip wheel -q --no-build-isolation --no-index --no-deps -w "$2" "$1"
}

echo "== wheel from the tree"
mkdir "$work/tree"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/tree"
wheel "$work/tree" "$work/from-tree"

echo "== wheel from the source archive"
(cd "$work/tree" && "$python" setup.py -q sdist -d "$work/sdist" 2>/dev/null)
mkdir "$work/unpacked"
tar -xzf "$work"/sdist/*.tar.gz -C "$work/unpacked"
wheel "$work"/unpacked/* "$work/from-sdist"
cmp "$work"/from-tree/*.whl "$work"/from-sdist/*.whl
echo "the two wheels are identical"

mkdir "$work/site"
(cd "$work/site" && "$python" -m zipfile -e "$work"/from-tree/*.whl .)
module="$work/site/quillmere_ai/_core.abi3.so"
if readelf -S "$module" | grep -q '\.symtab'; then echo "the module keeps its symbol table" >&2; exit 1; fi
if strings -a "$module" | grep -q "$work"; then echo "the module holds a path of its build" >&2; exit 1; fi

echo "== stubtest"
PYTHONPATH="$work/site" "$python" -m mypy.stubtest quillmere_ai --allowlist tests/stubtest_allowlist.txt

echo "== mypy --strict on the README's example, the demonstration and the stub's calls"
"$python" - README.md "$work/readme_example.py" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"```python\n(.*?)```", text, re.S)
open(sys.argv[2], "w", encoding="utf-8").write(blocks[0])
PY
MYPYPATH="$work/site" "$python" -m mypy --strict --no-incremental "$work/readme_example.py" examples/demo.py \
  tests/typing/stub_calls.py
PYTHONPATH="$work/site" "$python" "$work/readme_example.py" >/dev/null
