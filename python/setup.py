"""The compiled part of the package, and what pyproject.toml cannot say statically: the version,
which is the project's (CMakeLists.txt one folder up), and the prefix recorded at build time.

ZEVRA_PREFIX=/opt/zevra pip install --no-build-isolation ./python records /opt/zevra as the
first prefix in which the package looks for libzevra.so.0 (before its own installation prefix
and the system's loader).

The extension is built against zevra.h, the library's list of computational exports and the list
of Math functions (math/functions.h), but not linked against the library: it opens the
libzevra.so it finds at import time.
"""

import os
import re
from pathlib import Path

import numpy
from setuptools import Extension, setup
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent.parent


def project_version():
    cmake = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(zevra\s+VERSION\s+(\d+\.\d+\.\d+)", cmake).group(1)


class RecordPrefix(build_py):
    def run(self):
        super().run()
        prefix = os.environ.get("ZEVRA_PREFIX", "")
        with open(os.path.join(self.build_lib, "zevra", "_prefix.py"), "w") as file:
            file.write("# The prefix of the zevra installation this package was built for (ZEVRA_PREFIX).\n")
            file.write(f"PREFIX = {prefix!r}\n")


version = project_version()
extension = Extension(
    "zevra._zevra",
    sources=["src/module.cpp"],
    depends=["src/loops.h", "src/texts.h", str(ROOT / "include" / "zevra.h"),
             str(ROOT / "base" / "computational_exports.h"), str(ROOT / "math" / "functions.h")],
    include_dirs=[numpy.get_include(), str(ROOT / "include"), str(ROOT)],
    define_macros=[("ZEVRA_VERSION", f'"{version}"')],
    extra_compile_args=["-std=c++20", "-fno-exceptions", "-fno-rtti", "-ffp-contract=off", "-fvisibility=hidden",
                        "-Wall", "-Wextra"],
    # Nothing of the C++ runtime is used: no exceptions, no allocation, no RTTI.
    extra_link_args=["-Wl,--as-needed"],
    language="c++",
)

setup(
    version=version,
    packages=["zevra"],
    package_data={"zevra": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_py": RecordPrefix},
)
