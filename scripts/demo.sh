#!/usr/bin/env bash
# Sets up and builds, then runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
PYTHONPATH=python exec .venv/bin/python examples/demo.py "$@"
