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
_MASK64 = 2**64 - 1


def _shape(size):
    if size is None:
        return ()
    if isinstance(size, (tuple, list)):
        return tuple(operator.index(n) for n in size)
    return (operator.index(size),)


def splitmix64_words(seed):
    """The 32 words Generator(seed) starts from for an integer seed: 16 outputs of SplitMix64
    (Steele, Lea and Flood, 2014) from the state seed, each giving its low, then its high 32 bits.
    The outputs of distinct states differ, so no seed gives the all-zero state."""
    state, words = seed, []
    for _ in range(16):
        state = (state + 0x9E3779B97F4A7C15) & _MASK64
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & _MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & _MASK64
        z ^= z >> 31
        words += [z & _WORD, z >> 32]
    return words


def _words(name, value):
    """32 state or seed words as a contiguous uint32 array; TypeError or ValueError otherwise.
    32 zeros are refused: WELL1024a would give zeros forever."""
    words = np.asarray(value)
    if words.dtype.kind not in "ui" or words.ndim == 0:
        raise TypeError(f"{name} must be an integer or 32 integers from 0 to 2**32 - 1, not {type(value).__name__}"
                        + (f" of {words.dtype}" if isinstance(value, np.ndarray) else ""))
    if words.shape != (32,):
        raise ValueError(f"{name} must be 32 words; got shape {words.shape}")
    if words.min() < 0 or words.max() > _WORD:
        raise ValueError(f"{name} words must lie from 0 to 2**32 - 1")
    if not words.any():
        raise ValueError(f"{name} must not be 32 zeros: the generator would give zeros forever")
    return np.ascontiguousarray(words, dtype=np.uint32)


def _seed_words(seed):
    try:
        number = operator.index(seed)
    except TypeError:
        return _words("seed", seed)
    if not 0 <= number <= _MASK64:
        raise ValueError(f"an integer seed must lie from 0 to 2**64 - 1, not {number}")
    return np.array(splitmix64_words(number), dtype=np.uint32)


def _float_dtype(function, dtype):
    dtype = np.dtype(dtype)
    if dtype not in (_float32, _float64):
        raise TypeError(f"{function}: dtype must be float32 or float64, not {dtype}")
    return dtype


class Generator:
    """A WELL1024a generator: 1024 bits of state, owned by this object.

    Generator() starts from zevra's default seed, the same stream everywhere. Generator(seed)
    takes an integer from 0 to 2**64 - 1, expanded to the 32 state words by SplitMix64 (see
    splitmix64_words), or 32 words of your own, used as they are; all-zero words are refused.
    Calls continue one stream: 3 values and then 5 are the same 8 values as one call for 8.

    Threads: a generator may be shared; each call holds its lock, so calls on one generator take
    turns and each call's values are a run of consecutive values of the stream (which thread gets
    which run is up to the threads' timing). For reproducible parallel streams give each thread
    a generator of its own.
    """

    def __init__(self, seed=None):
        self._record = Well1024a()
        self._lock = threading.Lock()
        if seed is None:
            status = _init(ctypes.byref(self._record))
        else:
            words = _seed_words(seed)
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
        index = operator.index(index)
        if not 0 <= index < 32:
            raise ValueError(f"index must lie from 0 to 31, not {index}")
        with self._lock:
            ctypes.memmove(self._record.state, words.ctypes.data, 32 * 4)
            self._record.index = index

    def __reduce__(self):
        # copy.copy, copy.deepcopy and pickle: a new generator at the same place in the stream.
        return _restore, (self.state,)

    def _fill(self, function, samples, *bounds, refused=None):
        # The random functions refuse a null array even for no values: give them one element.
        target = samples if samples.size else np.empty(1, samples.dtype)
        with self._lock:
            status = function(ctypes.byref(self._record), *bounds, target.ctypes.data, samples.size)
        if status == STATUS_INVALID_ARGUMENT:
            raise ValueError(refused)
        assert status == STATUS_OK, status
        return samples

    def _draw(self, function, dtype, size, *bounds, refused=None):
        samples = self._fill(function, np.empty(_shape(size), dtype), *bounds, refused=refused)
        return samples if size is not None else samples[()]

    def random32(self, size=None):
        """Raw 32-bit outputs of the generator as uint32: every value equally likely."""
        return self._draw(_raw, np.uint32, size)

    def random(self, size=None, dtype=np.float64, out=None):
        """Floats in [0, 1), as numpy's Generator.random: k / 2**53 for float64, k / 2**24 for
        float32, each k equally likely. A float64 takes the top 53 bits of a 64-bit draw (two
        raw outputs, the second the high half); a float32 the top 24 bits of one raw output."""
        dtype = _float_dtype("random", dtype)
        if out is not None:
            if not isinstance(out, np.ndarray) or out.dtype != dtype:
                raise TypeError(f"random: out must be a numpy array of {dtype}")
            size = out.shape
        count = int(np.prod(_shape(size), dtype=np.int64))
        if dtype == _float64:
            words = self._fill(_raw, np.empty(2 * count, np.uint32)).reshape(-1, 2).astype(np.uint64)
            values = ((words[:, 1] << np.uint64(32) | words[:, 0]) >> np.uint64(11)).astype(np.float64) * 2.0**-53
        else:
            values = (self._fill(_raw, np.empty(count, np.uint32)) >> np.uint32(8)).astype(np.float32) * np.float32(2.0**-24)
        values = values.reshape(_shape(size))
        if out is not None:
            out[...] = values
            return out
        return values if size is not None else values[()]

    def integers(self, low, high=None, size=None, dtype=np.int64, endpoint=False):
        """Integers from low to high, each equally likely (no modulo bias), with numpy's rules:
        high itself is left out unless endpoint=True; integers(high) draws from 0 to high; low
        and high may be arrays, broadcast with each other and with size; dtype is any integer
        type that holds the range (int64 by default). The values lie within 0 to 2**32 - 1,
        what the generator gives (a bound beyond is a ValueError). A range of one integer gives
        it without a draw."""
        if high is None:
            low, high = 0, low
        dtype = np.dtype(dtype)
        if dtype.kind not in "iu":
            raise TypeError(f"integers: dtype must be an integer type, not {dtype}")
        if np.ndim(low) == 0 and np.ndim(high) == 0:
            return self._integers_in(operator.index(low), operator.index(high), size, dtype, endpoint)
        lows, highs = np.asarray(low), np.asarray(high)
        if lows.dtype.kind not in "iu" or highs.dtype.kind not in "iu":
            raise TypeError("integers: low and high must be integers")
        shape = np.broadcast_shapes(lows.shape, highs.shape) if size is None else _shape(size)
        lows, highs = np.broadcast_to(lows, shape), np.broadcast_to(highs, shape)
        samples = np.empty(shape, dtype)
        for index in np.ndindex(shape):
            samples[index] = self._integers_in(int(lows[index]), int(highs[index]), None, dtype, endpoint)
        return samples

    def _integers_in(self, low, high, size, dtype, endpoint):
        top = high if endpoint else high - 1
        if low > top:
            raise ValueError(f"integers: low {'>' if endpoint else '>='} high (low={low}, high={high})")
        if low < 0 or top > _WORD:
            raise ValueError(f"integers: low={low}, high={high} out of bounds: zevra draws integers from 0 to "
                             f"2**32 - 1")
        if low < np.iinfo(dtype).min or top > np.iinfo(dtype).max:
            raise ValueError(f"integers: high={high} is out of bounds for {dtype}")
        if low == top:
            samples = np.full(_shape(size), low, dtype)
            return samples if size is not None else samples[()]
        samples = self._draw(_integers, np.uint32, size, low, top)
        return samples.astype(dtype) if size is not None else dtype.type(samples)

    def uniform(self, low=0.0, high=1.0, size=None, dtype=np.float64, *, accurate=True):
        """Numbers spread evenly over the interval from low to high: low + r * (high - low) / 2**b
        for a random integer r of b bits, one operation rounded at a time. For float64, b is 64
        with accurate=True and 32 (a single generator step, twice as fast) with accurate=False;
        float32 always uses 32 bits. Rounding may give high itself. Needs finite low < high."""
        dtype = _float_dtype("uniform", dtype)
        refused = f"uniform needs finite bounds with low < high as {dtype}; got low={low}, high={high}"
        return self._draw(_uniform[dtype, bool(accurate)], dtype, size, float(low), float(high), refused=refused)

    def representable(self, low, high, size=None, dtype=np.float64):
        """Every floating-point number of the closed interval [low, high] that dtype can
        represent, each equally likely (so most results lie close to zero when the interval
        holds it; -0.0 and +0.0 count as two). Needs finite low < high."""
        dtype = _float_dtype("representable", dtype)
        refused = f"representable needs finite bounds with low < high as {dtype}; got low={low}, high={high}"
        return self._draw(_representable[dtype], dtype, size, float(low), float(high), refused=refused)


def _restore(state):
    generator = Generator()
    generator.state = state
    return generator
