#!/usr/bin/env bash
# Configures and builds one variant of the project.
#   scripts/build.sh            release build in build/, module copied into python/quillmere_ai/
#   scripts/build.sh asan       AddressSanitizer + UBSan build in build-asan/, staged in build-asan/stage/
#   scripts/build.sh pydebug    module compiled against the debug interpreter's headers, build-pydebug/
#   scripts/build.sh libcxx     clang 16 with LLVM's libc++ (the toolchain of macOS), build-libcxx/
# A second argument names the one target to build (e.g. _core, the module alone).
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-release}"
targets=()
[ -n "${2:-}" ] && targets=(--target "$2")
source scripts/cpu_count.sh
jobs="${QUILL_JOBS:-$(cpu_count)}"

# The interpreter whose headers the module is compiled against: the test
# environment's, so that the module matches the interpreter the tests run on.
python_flags=()
if [ -x .venv/bin/python ]; then python_flags=(-DPython_EXECUTABLE="$PWD/.venv/bin/python"); fi

case "$variant" in
  release)
    dir=build
    # The wheel's configuration (see setup.py), also for a build folder
    # configured before with another one.
    flags=("${python_flags[@]}" -DCMAKE_BUILD_TYPE=Release)
    ;;
  asan)
    dir=build-asan
    flags=("${python_flags[@]}" -DQUILL_SANITIZE=ON -DQUILL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
           -DQUILL_PACKAGE_STAGE="$PWD/build-asan/stage/quillmere_ai")
    ;;
  pydebug)
    dir=build-pydebug
    flags=(-DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF -DQUILL_BENCH=OFF -DPython_EXECUTABLE=/usr/bin/python3.11d
           -DQUILL_PACKAGE_STAGE="$PWD/build-pydebug/stage/quillmere_ai")
    ;;
  libcxx)
    # Every C++ library linked in must be built against libc++ too: GoogleTest
    # from its Debian source package; the benchmarks (Google Benchmark) stay out.
    dir=build-libcxx
    flags=("${python_flags[@]}" -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
           -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++
           -DCMAKE_MODULE_LINKER_FLAGS=-stdlib=libc++ -DCMAKE_SHARED_LINKER_FLAGS=-stdlib=libc++
           -DQUILL_BENCH=OFF -DQUILL_GTEST_SOURCE="${QUILL_GTEST_SOURCE:-/usr/src/googletest}"
           -DQUILL_PACKAGE_STAGE="$PWD/build-libcxx/stage/quillmere_ai")
    ;;
  *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac

# (The guarded expansions keep an empty list valid in the bash 3.2 of macOS.)
cmake -S . -B "$dir" -G Ninja ${flags[@]+"${flags[@]}"} >/dev/null
cmake --build "$dir" -j "$jobs" ${targets[@]+"${targets[@]}"}

# A staged variant gets the package's Python files next to its module.
if [ "$variant" != release ]; then
  stage="$dir/stage/quillmere_ai"
  mkdir -p "$stage"
  find python/quillmere_ai -maxdepth 1 -type f ! -name '*.so' -exec cp {} "$stage/" \;
  for sub in python/quillmere_ai/*/; do
    if [ -d "$sub" ]; then cp -r "$sub" "$stage/"; fi
  done
fi
