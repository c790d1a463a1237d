# Sourced by the scripts: cpu_count prints the number of online processors
# (nproc on Linux, sysctl on macOS and the BSDs, else getconf), at least 1.
cpu_count() {
  local n=""
  if command -v nproc >/dev/null 2>&1; then
    n="$(nproc)"
  elif command -v sysctl >/dev/null 2>&1; then
    n="$(sysctl -n hw.ncpu 2>/dev/null || true)"
  fi
  if [ -z "$n" ]; then n="$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)"; fi
  echo "${n:-1}"
}
