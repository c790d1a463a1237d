"""Runs a snippet in a fresh interpreter, since the runtime is process-wide."""

import os
import subprocess
import sys
import textwrap
from pathlib import Path

PACKAGE_ROOT = os.environ.get("QUILL_PACKAGE_PATH") or str(Path(__file__).resolve().parents[2] / "python")


def run_isolated(code, timeout=60):
    env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    completed = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True,
                               text=True, timeout=timeout)
    assert completed.returncode == 0, f"stdout:\n{completed.stdout}\nstderr:\n{completed.stderr}"
    return completed.stdout
