# SPDX-License-Identifier: BSD-3-Clause
"""zevra for numpy: exactly specified array arithmetic, elementary functions and the WELL1024a
generator of libzevra.so.

The element-wise functions (add, subtract, multiply, negate, multiply_add, exp, log, sin, tan)
and the reductions (dot, sum_squares, generalized over the last axis) are numpy ufuncs: they
broadcast, take scalars, lists and any layout, out=, where=, casting=, dtype= and signature=, and
reach dask and xarray through numpy's protocols. help(zevra.exp) lists a ufunc's loops and what
it guarantees.

The library is found through the environment variable ZEVRA_LIBRARY (a path to the file), then
in the installation prefix (the one given as ZEVRA_PREFIX when this package was built, then the
prefix this package is installed under), then through the system's loader. zevLibrary_Init runs
once, on import.
"""

from . import _library, _zevra
from ._processor import processor
from ._random import Generator
from ._zevra import version as __version__

#: The file libzevra was loaded from.
library_path = _library.path
#: The library's version: (major, minor, patch level, build).
library_version = _library.version

# The ufuncs, one per Core operation and Math function of the library's lists: add, subtract,
# multiply, negate, multiply_add, dot, sum_squares, exp, log, sin, tan.
_ufuncs = {name: getattr(_zevra, name) for name in _zevra.loops()}
globals().update(_ufuncs)

__all__ = sorted(["Generator", "library_path", "library_version", "processor", *_ufuncs])
