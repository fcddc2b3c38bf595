# SPDX-License-Identifier: BSD-3-Clause
"""The WELL1024a generator with numpy arrays of samples: the record and the draws are the
extension's (zevra._zevra.Generator, through the library's zevRandom_* functions); this class
reads numpy's arguments."""

import operator

import numpy as np

from . import _zevra
from ._library import STATUS_INVALID_ARGUMENT, STATUS_OK

_float32, _float64 = np.dtype(np.float32), np.dtype(np.float64)
# What the extension draws (its Draw), by name.
_RAW, _INTEGERS, _UNIFORM, _UNIFORM_FAST, _REPRESENTABLE = range(5)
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


def _checked(status, refused):
    if status == STATUS_INVALID_ARGUMENT:
        raise ValueError(refused)
    if status != STATUS_OK:
        raise RuntimeError(f"zevra: the generator's call failed with status {status}")


class Generator(_zevra.Generator):
    """A WELL1024a generator: 1024 bits of state, owned by this object.

    Generator() starts from zevra's default seed, the same stream everywhere. Generator(seed)
    takes an integer from 0 to 2**64 - 1, expanded to the 32 state words by SplitMix64 (see
    splitmix64_words), or 32 words of your own, used as they are; all-zero words are refused.
    Calls continue one stream: 3 values and then 5 are the same 8 values as one call for 8.

    random(size=None, dtype=np.float64, out=None) gives floats in [0, 1) as numpy's
    Generator.random: k / 2**53 for float64 from the top 53 bits of a 64-bit draw (two raw
    outputs, the second the high half), k / 2**24 for float32 from the top 24 bits of one.

    Threads: a generator may be shared; each call holds its lock, so calls on one generator take
    turns and each call's values are a run of consecutive values of the stream (which thread gets
    which run is up to the threads' timing); a draw of many values lets other threads run
    meanwhile. For reproducible parallel streams give each thread a generator of its own.
    """

    def __init__(self, seed=None):
        super().__init__()
        words = None if seed is None else _seed_words(seed)
        _checked(self._seed(None if words is None else words.tobytes()),
                 "seed must not be 32 zeros: the generator would give zeros forever")

    @property
    def state(self):
        """{"state": 32 uint32 words, "index": 0..31}: assign it back to resume the stream."""
        words, index = self._state()
        return {"state": np.frombuffer(words, dtype=np.uint32).copy(), "index": index}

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
        self._set_state(words.tobytes(), index)

    def __reduce__(self):
        # copy.copy, copy.deepcopy and pickle: a new generator at the same place in the stream.
        return _restore, (self.state,)

    def _draw(self, what, dtype, size, low=0, high=0, refused=None):
        samples = np.empty(_shape(size), dtype)
        _checked(self._fill(what, samples, low, high), refused)
        return samples if size is not None else samples[()]

    def _draw_bounds(self, what, dtype, size, lows, highs, bounds, refused):
        """Draws with a pair of bounds per element: lows and highs broadcast with each other
        and with size, as numpy's."""
        shape = np.broadcast_shapes(np.shape(lows), np.shape(highs)) if size is None else _shape(size)
        lows, highs = (np.ascontiguousarray(np.broadcast_to(b, shape), dtype=bounds) for b in (lows, highs))
        samples = np.empty(shape, dtype)
        _checked(self._fill_bounds(what, samples, lows, highs), refused)
        return samples

    def random32(self, size=None):
        """Raw 32-bit outputs of the generator as uint32: every value equally likely."""
        return self._draw(_RAW, np.uint32, size)

    def integers(self, low, high=None, size=None, dtype=np.int64, endpoint=False):
        """Integers from low to high, each equally likely (no modulo bias), with numpy's rules:
        high itself is left out unless endpoint=True; integers(high) draws from 0 to high; low
        and high may be arrays, broadcast with each other and with size; dtype is any integer
        type that holds the range (int64 by default), negative bounds for the signed ones. A
        range of one integer gives it without a draw; one of up to 2**32 integers takes one
        32-bit output per value, a wider one 64-bit draws (two outputs each)."""
        if high is None:
            low, high = 0, low
        dtype = np.dtype(dtype)
        if dtype.kind not in "iu":
            raise TypeError(f"integers: dtype must be an integer type, not {dtype}")
        info = np.iinfo(dtype)
        if np.ndim(low) == 0 and np.ndim(high) == 0:
            low, top = operator.index(low), operator.index(high) - (not endpoint)
            self._check_range(low, top, high, info, dtype, endpoint)
            return self._draw(_INTEGERS, dtype, size, low, top)
        lows, highs = np.asarray(low), np.asarray(high)
        if lows.dtype.kind not in "iu" or highs.dtype.kind not in "iu":
            raise TypeError("integers: low and high must be integers")
        lows, tops = np.broadcast_arrays(lows.astype(object), highs.astype(object) - (not endpoint))
        if lows.size:
            low, top = (lows > tops).argmax(), lows.argmin()
            self._check_range(int(lows.flat[low]), int(tops.flat[low]), int(tops.flat[low]) + (not endpoint), info,
                              dtype, endpoint)  # the first pair out of order, if any
            self._check_range(int(lows.min()), int(tops.max()), int(tops.max()) + (not endpoint), info, dtype,
                              endpoint=True)  # the extremes in the type
        bounds = np.int64 if dtype.kind == "i" else np.uint64
        return self._draw_bounds(_INTEGERS, dtype, size, lows.astype(bounds), tops.astype(bounds), bounds, None)

    @staticmethod
    def _check_range(low, top, high, info, dtype, endpoint):
        if low > top:
            raise ValueError(f"integers: low {'>' if endpoint else '>='} high (low={low}, high={high})")
        if low < info.min:
            raise ValueError(f"integers: low={low} is out of bounds for {dtype}")
        if top > info.max:
            raise ValueError(f"integers: high={high} is out of bounds for {dtype}")

    def uniform(self, low=0.0, high=1.0, size=None, dtype=np.float64, *, accurate=True):
        """Numbers spread evenly over the interval from low to high: low + r * (high - low) / 2**b
        for a random integer r of b bits, one operation rounded at a time. For float64, b is 64
        with accurate=True and 32 (a single generator step, twice as fast) with accurate=False;
        float32 always uses 32 bits. Rounding may give high itself; low == high gives low
        without a draw. low and high may be arrays, broadcast with each other and with size, as
        numpy's. Needs finite low <= high; every value is finite and in [low, high], also where
        high - low overflows or is tiny."""
        dtype = _float_dtype("uniform", dtype)
        what = _UNIFORM if accurate or dtype == _float32 else _UNIFORM_FAST
        refused = f"uniform needs finite bounds with low <= high as {dtype}; got low={low}, high={high}"
        if np.ndim(low) == 0 and np.ndim(high) == 0:
            return self._draw(what, dtype, size, float(low), float(high), refused=refused)
        return self._draw_bounds(what, dtype, size, low, high, np.float64, refused)

    def representable(self, low, high, size=None, dtype=np.float64):
        """Every floating-point number of the closed interval [low, high] that dtype can
        represent, each equally likely (so most results lie close to zero when the interval
        holds it; -0.0 and +0.0 count as two). Needs finite low < high."""
        dtype = _float_dtype("representable", dtype)
        refused = f"representable needs finite bounds with low < high as {dtype}; got low={low}, high={high}"
        return self._draw(_REPRESENTABLE, dtype, size, float(low), float(high), refused=refused)


def _restore(state):
    generator = Generator()
    generator.state = state
    return generator
