#!/usr/bin/env bash
# Prepares a fresh machine: installs the Debian packages that the build, the
# tests and the benchmarks need (only those missing) and creates the test
# environment .venv on Debian's interpreter (it brings pytest and hypothesis).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libssl-dev libsqlite3-dev libpcre2-dev libasio-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3.11-dev python3.11-dbg libpython3.11-dbg python3-venv python3-pip
  python3-pytest python3-hypothesis python3-numpy python3-levenshtein python3-mypy
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x .venv/bin/python ]; then
  /usr/bin/python3 -m venv --system-site-packages .venv
fi
