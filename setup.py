"""Builds the native module with CMake and packs it as a stable-ABI wheel.

`pip install .` (or `pip install --no-build-isolation --no-index .` offline)
runs CMake in a temporary folder and places _core.abi3.so, stripped, into the
package. CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs. The
source archive (`setup.py sdist`, files listed in MANIFEST.in) builds the
same wheel.
"""

import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[], py_limited_api=True)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
            "-DQUILL_TESTS=OFF", "-DQUILL_BENCH=OFF", "-DQUILL_STRIP=ON", f"-DQUILL_PACKAGE_STAGE={target.parent}",
            # The headers of the interpreter that builds the wheel.
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        if subprocess.run(["ninja", "--version"], capture_output=True).returncode == 0:
            configure += ["-G", "Ninja"]
        subprocess.check_call(configure)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        subprocess.check_call(["cmake", "--build", str(build_dir), "--target", "_core", "-j", jobs])
        built = target.parent / "_core.abi3.so"
        if built != target:
            built.replace(target)

    def get_ext_filename(self, fullname):
        # One module for every CPython from 3.11 on.
        return os.path.join(*fullname.split(".")) + ".abi3.so"


setup(
    ext_modules=[CMakeExtension("quillmere_ai._core")],
    cmdclass={"build_ext": CMakeBuild},
    options={"bdist_wheel": {"py_limited_api": "cp311"}},
)
