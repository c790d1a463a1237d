#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the C++ tests (CTest) and
# the Python tests (pytest) on the release build, the package checks (wheels
# from the tree and the source archive identical, stubtest, mypy --strict);
# on Linux the Python tests again on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and on a build against the debug interpreter,
# which also checks reference counts.
#   scripts/test.sh          everything
#   scripts/test.sh quick    release build only
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-all}"
source scripts/cpu_count.sh
jobs="$(cpu_count)"

scripts/setup.sh
python=.venv/bin/python

echo "== release build"
scripts/build.sh release
echo "== C++ tests"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== Python tests"
"$python" -m pytest -q tests/python

[ "$mode" = quick ] && exit 0
if [ "$(uname -s)" != Linux ]; then
  # The variants below use Debian's compilers, sanitizer runtimes and debug
  # interpreter.
  echo "== the sanitizer and debug-interpreter variants run on Linux only"
  exit 0
fi

# The clang 16 / libc++ build (scripts/build.sh libcxx) is not run here yet:
# its release build's runtime test aborts now and then on a corrupted heap
# (see docs/portability.md).

echo "== package: source archive, reproducible wheel, stub and types"
scripts/check_package.sh

echo "== C++ and Python tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
asan_runtime="$(gcc -print-file-name=libasan.so)"
ubsan_runtime="$(gcc -print-file-name=libubsan.so)"
# The interpreter is not instrumented: preload the runtimes; its own
# allocations are not ours to judge, so leak detection stays off.
LD_PRELOAD="$asan_runtime $ubsan_runtime" \
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_init_order=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
QUILL_PACKAGE_PATH="$PWD/build-asan/stage" \
  "$python" -m pytest -q -p no:cacheprovider tests/python

echo "== Python tests on the debug interpreter (reference counts)"
scripts/build.sh pydebug
QUILL_PACKAGE_PATH="$PWD/build-pydebug/stage" QUILL_REQUIRE_REFCOUNT_CHECK=1 \
  python3.11-dbg -m pytest -q -p no:cacheprovider tests/python
