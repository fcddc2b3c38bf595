"""The WELL1024a generator with numpy arrays of samples."""

import ctypes
import operator
import threading

import numpy as np

from ._library import STATUS_INVALID_ARGUMENT, STATUS_OK, Well1024a, declare

_record = ctypes.POINTER(Well1024a)
_init = declare("zevRandom_WELL1024a_Init", _record)
_init_seed = declare("zevRandom_WELL1024a_Init_V32u", _record, ctypes.c_void_p)
_raw = declare("zevRandom_WELL1024a_GenerateDiscreteUniform__V32u", _record, ctypes.c_void_p, ctypes.c_uint64)
_integers = declare("zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u",
                    _record, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_uint64)


def _floats(name, bound):
    return declare(name, _record, bound, bound, ctypes.c_void_p, ctypes.c_uint64)


_float32, _float64 = np.dtype(np.float32), np.dtype(np.float64)
# (element type, accurate) -> the affine map of 32 or 64 random bits onto [low, high].
_uniform = {
    (_float32, False): _floats("zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32", ctypes.c_float),
    (_float64, False): _floats("zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32", ctypes.c_double),
    (_float64, True): _floats("zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64", ctypes.c_double),
}
_uniform[_float32, True] = _uniform[_float32, False]  # 32 bits already exceed float32's 24
_representable = {
    _float32: _floats("zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f", ctypes.c_float),
    _float64: _floats("zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f", ctypes.c_double),
}

_WORD = 2**32 - 1


def _shape(size):
    if size is None:
        return ()
    if isinstance(size, (tuple, list)):
        return tuple(operator.index(n) for n in size)
    return (operator.index(size),)


def _words(name, value):
    """32 state or seed words as a contiguous uint32 array; TypeError or ValueError otherwise."""
    words = np.asarray(value)
    if words.dtype.kind not in "ui" or words.ndim == 0:
        raise TypeError(f"{name} must be 32 integers from 0 to 2**32 - 1, not {type(value).__name__}"
                        + (f" of {words.dtype}" if isinstance(value, np.ndarray) else ""))
    if words.shape != (32,):
        raise ValueError(f"{name} must be 32 words; got shape {words.shape}")
    if words.size and (words.min() < 0 or words.max() > _WORD):
        raise ValueError(f"{name} words must lie from 0 to 2**32 - 1")
    return np.ascontiguousarray(words, dtype=np.uint32)


def _float_dtype(function, dtype):
    dtype = np.dtype(dtype)
    if dtype not in (_float32, _float64):
        raise TypeError(f"{function}: dtype must be float32 or float64, not {dtype}")
    return dtype


class Generator:
    """A WELL1024a generator: 1024 bits of state, owned by this object.

    Generator() starts from zevra's default seed; Generator(seed) from 32 words of your own,
    used as they are, except 32 zeros (ValueError: that state gives zeros forever). Calls
    continue one stream: 3 values and then 5 are the same 8 values as one call for 8. Methods
    may be called from several threads; calls on one generator take turns.
    """

    def __init__(self, seed=None):
        self._record = Well1024a()
        self._lock = threading.Lock()
        if seed is None:
            status = _init(ctypes.byref(self._record))
        else:
            words = _words("seed", seed)
            status = _init_seed(ctypes.byref(self._record), words.ctypes.data)
            if status == STATUS_INVALID_ARGUMENT:
                raise ValueError("seed must not be 32 zeros: the generator would give zeros forever")
        assert status == STATUS_OK, status

    @property
    def state(self):
        """{"state": 32 uint32 words, "index": 0..31}: assign it back to resume the stream."""
        with self._lock:
            return {"state": np.array(self._record.state, dtype=np.uint32), "index": int(self._record.index)}

    @state.setter
    def state(self, value):
        try:
            words, index = value["state"], value["index"]
        except (TypeError, KeyError):
            raise TypeError('state must be a dict with "state" (32 words) and "index"') from None
        words = _words("state", words)
        if not words.any():
            raise ValueError("state must not be 32 zeros: the generator would give zeros forever")
        index = operator.index(index)
        if not 0 <= index < 32:
            raise ValueError(f"index must lie from 0 to 31, not {index}")
        with self._lock:
            ctypes.memmove(self._record.state, words.ctypes.data, 32 * 4)
            self._record.index = index

    def __reduce__(self):
        # copy.copy, copy.deepcopy and pickle: a new generator at the same place in the stream.
        return _restore, (self.state,)

    def _fill(self, function, dtype, size, *bounds, refused=None):
        samples = np.empty(_shape(size), dtype)
        # The random functions refuse a null array even for no values: give them one element.
        target = samples if samples.size else np.empty(1, dtype)
        with self._lock:
            status = function(ctypes.byref(self._record), *bounds, target.ctypes.data, samples.size)
        if status == STATUS_INVALID_ARGUMENT:
            raise ValueError(refused)
        assert status == STATUS_OK, status
        return samples if size is not None else samples[()]

    def random32(self, size=None):
        """Raw 32-bit outputs of the generator as uint32: every value equally likely."""
        return self._fill(_raw, np.uint32, size)

    def integers(self, low, high=None, size=None, *, endpoint=False):
        """uint32 integers from low to high, each equally likely (no modulo bias): high itself
        is left out unless endpoint=True, as in numpy; integers(high) draws from 0 to high.
        The range must hold at least two integers and lie within 0 to 2**32 - 1."""
        low = operator.index(low)
        if high is None:
            low, high = 0, low
        high = operator.index(high)
        top = high if endpoint else high - 1
        if low < 0 or top > _WORD:
            raise ValueError(f"integers draws uint32 values, from 0 to 2**32 - 1; got low={low}, high={high}")
        refused = (f"integers needs at least two integers to choose from; got low={low}, high={high}"
                   + ("" if endpoint else " (high excluded)"))
        if low >= top:
            raise ValueError(refused)
        return self._fill(_integers, np.uint32, size, low, top, refused=refused)

    def uniform(self, low=0.0, high=1.0, size=None, dtype=np.float64, *, accurate=True):
        """Numbers spread evenly over the interval from low to high: low + r * (high - low) / 2**b
        for a random integer r of b bits, one operation rounded at a time. For float64, b is 64
        with accurate=True and 32 (a single generator step, twice as fast) with accurate=False;
        float32 always uses 32 bits. Rounding may give high itself. Needs finite low < high;
        every value is finite and in [low, high], also where high - low overflows or is tiny."""
        dtype = _float_dtype("uniform", dtype)
        refused = f"uniform needs finite bounds with low < high as {dtype}; got low={low}, high={high}"
        return self._fill(_uniform[dtype, bool(accurate)], dtype, size, float(low), float(high), refused=refused)

    def representable(self, low, high, size=None, dtype=np.float64):
        """Every floating-point number of the closed interval [low, high] that dtype can
        represent, each equally likely (so most results lie close to zero when the interval
        holds it; -0.0 and +0.0 count as two). Needs finite low < high."""
        dtype = _float_dtype("representable", dtype)
        refused = f"representable needs finite bounds with low < high as {dtype}; got low={low}, high={high}"
        return self._fill(_representable[dtype], dtype, size, float(low), float(high), refused=refused)


def _restore(state):
    generator = Generator()
    generator.state = state
    return generator
