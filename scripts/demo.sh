#!/usr/bin/env bash
# Sets up, builds the module (only it, with the build's progress shown), then
# runs the demonstration, which records into a temporary folder that it
# removes when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "demo: building the module"
scripts/build.sh release _core
PYTHONPATH=python exec .venv/bin/python examples/demo.py "$@"
