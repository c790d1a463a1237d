#!/usr/bin/env bash
# Configures and builds one variant of the project.
#   scripts/build.sh            release build in build/, module copied into python/quillmere_ai/
#   scripts/build.sh asan       AddressSanitizer + UBSan build in build-asan/, staged in build-asan/stage/
#   scripts/build.sh pydebug    module compiled against the debug interpreter's headers, build-pydebug/
# A second argument names the one target to build (e.g. _core, the module alone).
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-release}"
targets=()
[ -n "${2:-}" ] && targets=(--target "$2")
jobs="$(nproc)"

case "$variant" in
  release)
    dir=build
    # The wheel's configuration (see setup.py), also for a build folder
    # configured before with another one.
    flags=(-DCMAKE_BUILD_TYPE=Release)
    ;;
  asan)
    dir=build-asan
    flags=(-DQUILL_SANITIZE=ON -DQUILL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
           -DQUILL_PACKAGE_STAGE="$PWD/build-asan/stage/quillmere_ai")
    ;;
  pydebug)
    dir=build-pydebug
    flags=(-DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF -DQUILL_BENCH=OFF -DQUILL_PYTHON_INCLUDE=/usr/include/python3.11d
           -DQUILL_PACKAGE_STAGE="$PWD/build-pydebug/stage/quillmere_ai")
    ;;
  *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"

# A staged variant gets the package's Python files next to its module.
if [ "$variant" != release ]; then
  stage="$dir/stage/quillmere_ai"
  mkdir -p "$stage"
  find python/quillmere_ai -maxdepth 1 -type f ! -name '*.so' -exec cp {} "$stage/" \;
  for sub in python/quillmere_ai/*/; do
    if [ -d "$sub" ]; then cp -r "$sub" "$stage/"; fi
  done
fi
