import os
import sys
from pathlib import Path

# Tests import the package from the source tree (where the build copies the
# module), or from the folder a build variant staged it in.
_package_root = os.environ.get("QUILL_PACKAGE_PATH") or str(Path(__file__).resolve().parents[2] / "python")
sys.path.insert(0, _package_root)

import pytest  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "servers"))


def _running(script):
    from quillmere_ai import _core
    from process import ServerProcess

    if not _core.is_initialized():
        _core.init()
    with ServerProcess(script) as running:
        yield running


# The loopback test servers, one per test module, with the runtime started.
@pytest.fixture(scope="module")
def lakefs_server():
    yield from _running("lakefs_server.py")


@pytest.fixture(scope="module")
def validation_server():
    yield from _running("validation_server.py")
