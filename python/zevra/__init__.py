"""zevra for numpy: exactly specified array arithmetic, elementary functions and the WELL1024a
generator of libzevra.so, through ctypes.

The library is found through the environment variable ZEVRA_LIBRARY (a path to the file), then
in the installation prefix (the one given as ZEVRA_PREFIX when this package was built, then the
prefix this package is installed under), then through the system's loader. zevLibrary_Init runs
once, on import.

Every function checks element types (TypeError), shapes, contiguity, alignment and overlap
(ValueError) before it calls the library, which trusts its arguments.
"""

from . import _library
from ._core import add, dot, exp, log, multiply, multiply_add, negate, sin, subtract, sum_squares, tan
from ._processor import processor
from ._random import Generator

__version__ = "0.9.6"

#: The file libzevra was loaded from.
library_path = _library.path
#: The library's version: (major, minor, patch level, build).
library_version = _library.version

__all__ = [
    "Generator", "add", "dot", "exp", "library_path", "library_version", "log", "multiply", "multiply_add",
    "negate", "processor", "sin", "subtract", "sum_squares", "tan",
]
