#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the C++ tests (CTest) and
# the Python tests (pytest) on the release build, the package checks (wheels
# from the tree and the source archive identical, stubtest, mypy --strict);
# on Linux both test runs again on a build with clang 16 and libc++ (the
# toolchain of macOS), the Python tests on a build with AddressSanitizer and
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
  # The release build there already is clang with libc++; the variants below
  # use Debian's compilers, sanitizer runtimes and debug interpreter.
  echo "== the clang/libc++, sanitizer and debug-interpreter variants run on Linux only"
  exit 0
fi

echo "== clang 16 with libc++: C++ tests and Python tests against its module"
scripts/build.sh libcxx
ctest --test-dir build-libcxx --output-on-failure -j "$jobs"
QUILL_PACKAGE_PATH="$PWD/build-libcxx/stage" "$python" -m pytest -q -p no:cacheprovider tests/python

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
