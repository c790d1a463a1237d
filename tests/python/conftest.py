import os
import sys
from pathlib import Path

# Tests import the package from the source tree (where the build copies the
# module), or from the folder a build variant staged it in.
_package_root = os.environ.get("QUILL_PACKAGE_PATH") or str(Path(__file__).resolve().parents[2] / "python")
sys.path.insert(0, _package_root)
