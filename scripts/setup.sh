#!/usr/bin/env bash
# Prepares a fresh machine: installs the Debian packages that the build, the
# tests and the benchmarks need (only those missing) and creates the test
# environment .venv on Debian's interpreter (it brings pytest and hypothesis).
# On macOS it names the Homebrew formulae to install instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(uname -s)" = Darwin ]; then
  # Apple's clang and libc++ build the module; Homebrew supplies the rest.
  formulae=(cmake ninja pkg-config openssl@3 pcre2 asio fast_float googletest google-benchmark python@3.11)
  missing=()
  for f in "${formulae[@]}"; do
    brew list --versions "$f" >/dev/null 2>&1 || missing+=("$f")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: install with Homebrew: brew install ${missing[*]}" >&2
    echo "setup: and dragonbox from its source (cmake --install), under a prefix on CMAKE_PREFIX_PATH" >&2
    exit 1
  fi
  if [ ! -x .venv/bin/python ]; then
    "$(brew --prefix python@3.11)/bin/python3.11" -m venv .venv
    echo "setup: then .venv/bin/pip install pytest hypothesis numpy levenshtein" >&2
  fi
  exit 0
fi

packages=(
  build-essential cmake ninja-build pkg-config
  libssl-dev libsqlite3-dev libpcre2-dev libasio-dev libcurl4-openssl-dev
  libfast-float-dev libdragonbox-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3.11-dev python3.11-dbg libpython3.11-dbg python3-venv python3-pip
  python3-pytest python3-hypothesis python3-numpy python3-levenshtein python3-mypy
  clang libclang-rt-14-dev
  clang-16 libc++-16-dev libc++abi-16-dev
  tinyproxy-bin  # a real proxy for the HTTP layer's tests (the binary alone, no service)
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
