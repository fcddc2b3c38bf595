# SPDX-License-Identifier: BSD-3-Clause
"""What the tests share: random arrays at chosen offsets, bit-for-bit comparison, and each zevra
function called directly through ctypes, the reference every ufunc loop is held to."""

import ctypes
import re

import numpy as np

from zevra import _zevra

# Lengths around the kernels' blocks (up to 48 elements) and the ufunc loops' blocks (512).
LENGTHS = [0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 129, 511, 512, 513, 1025, 1500]

ELEMENTS = {
    "8u": np.uint8, "8s": np.int8, "16u": np.uint16, "16s": np.int16, "32u": np.uint32, "32s": np.int32,
    "64u": np.uint64, "64s": np.int64, "32f": np.float32, "64f": np.float64,
}
_TOKEN = re.compile(r"(IV|V|S)(\d+[usf])")


def random_array(rng, dtype, length, offset=0):
    """length random elements of dtype starting offset bytes into a 64-byte aligned buffer;
    floats include zeros of both signs and infinities (but no NaN, whose payload an operation
    on two NaNs may pick either way)."""
    dtype = np.dtype(dtype)
    buffer = np.empty(length * dtype.itemsize + offset + 64, np.uint8)
    start = (-buffer.ctypes.data) % 64 + offset
    array = buffer[start:start + length * dtype.itemsize].view(dtype)
    if dtype.kind == "f":
        array[...] = rng.standard_normal(length) * 10.0 ** rng.integers(-5, 6, length)
        if length > 8:
            array[rng.integers(0, length, 4)] = [0.0, -0.0, np.inf, -np.inf]
    else:
        info = np.iinfo(dtype)
        array[...] = rng.integers(info.min, info.max, length, dtype=dtype, endpoint=True)
    return array


def bits(array):
    array = np.asarray(array)
    return array.view(f"u{array.itemsize}") if array.dtype.kind == "f" else array


def assert_bits_equal(result, expected, what=""):
    result, expected = np.asarray(result), np.asarray(expected)
    assert result.dtype == expected.dtype and result.shape == expected.shape, (what, result.dtype, result.shape,
                                                                               expected.dtype, expected.shape)
    np.testing.assert_array_equal(bits(result), bits(expected), err_msg=what)


def signature(name):
    """(input dtypes, output dtype, output kind) of a zevCore_* or zevMath_* export."""
    inputs, outputs = name.split("_")[2:4]
    tokens = [(kind, np.dtype(ELEMENTS[code])) for kind, code in _TOKEN.findall(inputs)]
    ((kind, dtype),) = _TOKEN.findall(outputs)
    return tokens, np.dtype(ELEMENTS[dtype]), kind


def c_function(name):
    """The export itself, every array passed by address."""
    tokens, _, kind = signature(name)
    pointers = len(tokens) + (kind != "IV")
    return ctypes.CFUNCTYPE(ctypes.c_uint32, *[ctypes.c_void_p] * pointers, ctypes.c_uint64)(_zevra.address(name))


def call_c(name, *inputs):
    """What the export gives for contiguous copies of inputs (the elements' bytes as they are:
    a signed array goes to an unsigned function unchanged)."""
    tokens, output, kind = signature(name)
    arrays = [np.ascontiguousarray(np.asarray(a).view(dtype)) for a, (_, dtype) in zip(inputs, tokens)]
    length = arrays[0].size
    if kind == "S":
        result = np.empty((), output)
    elif kind == "IV":
        result = arrays[-1] = arrays[-1].copy()
    else:
        result = np.empty(length, output)
    pointers = [a.ctypes.data for a in arrays] + ([] if kind == "IV" else [result.ctypes.data])
    status = c_function(name)(*pointers, length)
    if status != 0:
        raise RuntimeError(f"{name} returned status {status}")
    return result
