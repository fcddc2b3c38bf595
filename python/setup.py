"""pip install ./python (no network needed: setuptools and numpy come from the system).

ZEVRA_PREFIX=/opt/zevra pip install ./python records /opt/zevra as the first prefix in which the
package looks for libzevra.so.0 (before its own installation prefix and the system's loader)."""

import os

from setuptools import setup
from setuptools.command.build_py import build_py


class RecordPrefix(build_py):
    def run(self):
        super().run()
        prefix = os.environ.get("ZEVRA_PREFIX", "")
        with open(os.path.join(self.build_lib, "zevra", "_prefix.py"), "w") as file:
            file.write("# The prefix of the zevra installation this package was built for (ZEVRA_PREFIX).\n")
            file.write(f"PREFIX = {prefix!r}\n")


setup(
    name="zevra",
    version="0.9.6",
    description="numpy binding of zevra, exactly specified numerical primitives for x86-64",
    packages=["zevra"],
    python_requires=">=3.8",
    install_requires=["numpy"],
    cmdclass={"build_py": RecordPrefix},
)
