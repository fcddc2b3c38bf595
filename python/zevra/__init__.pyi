# SPDX-License-Identifier: BSD-3-Clause
# Types of the zevra package. The element-wise functions and the reductions are numpy ufuncs;
# their loops are listed by help() and in ufunc.types.
from typing import Any, Dict, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str
library_path: str
library_version: Tuple[int, int, int, int]

add: np.ufunc
subtract: np.ufunc
multiply: np.ufunc
negate: np.ufunc
multiply_add: np.ufunc
exp: np.ufunc
log: np.ufunc
sin: np.ufunc
tan: np.ufunc
dot: np.ufunc
sum_squares: np.ufunc

_Size = Union[None, int, Sequence[int]]
_Float = Union[np.float32, np.float64, float]

def processor() -> Dict[str, Any]: ...

class Generator:
    def __init__(self, seed: Union[None, int, npt.ArrayLike] = ...) -> None: ...
    @property
    def state(self) -> Dict[str, Any]: ...
    @state.setter
    def state(self, value: Dict[str, Any]) -> None: ...
    def random32(self, size: _Size = ...) -> Union[np.uint32, npt.NDArray[np.uint32]]: ...
    def random(
        self, size: _Size = ..., dtype: npt.DTypeLike = ..., out: Optional[npt.NDArray[np.floating[Any]]] = ...
    ) -> Union[_Float, npt.NDArray[np.floating[Any]]]: ...
    def integers(
        self,
        low: npt.ArrayLike,
        high: Optional[npt.ArrayLike] = ...,
        size: _Size = ...,
        dtype: npt.DTypeLike = ...,
        endpoint: bool = ...,
    ) -> Union[np.integer[Any], npt.NDArray[np.integer[Any]]]: ...
    def uniform(
        self, low: npt.ArrayLike = ..., high: npt.ArrayLike = ..., size: _Size = ..., dtype: npt.DTypeLike = ...,
        *, accurate: bool = ...
    ) -> Union[_Float, npt.NDArray[np.floating[Any]]]: ...
    def representable(
        self, low: float, high: float, size: _Size = ..., dtype: npt.DTypeLike = ...
    ) -> Union[_Float, npt.NDArray[np.floating[Any]]]: ...
