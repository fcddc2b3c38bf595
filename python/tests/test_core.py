"""The numpy wrappers of the zevCore_* and zevMath_* functions against numpy itself, on random
data of every element type and many lengths, and every way a call can be refused."""

import os
import re

import numpy as np
import pytest

import zevra
from zevra import _core

# Lengths around the kernels' block sizes (up to 32 elements a block) and one long array.
LENGTHS = [0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 129, 1000, 4099]


def random_array(rng, dtype, length, offset=0):
    """length random elements of dtype starting offset bytes into an aligned buffer; floats
    include zeros of both signs and infinities (but no NaN, whose payload numpy may pick
    differently)."""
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


def assert_bits_equal(result, expected):
    assert result.dtype == expected.dtype and result.shape == expected.shape
    if result.dtype.kind == "f":
        np.testing.assert_array_equal(np.isnan(result), np.isnan(expected))
        keep = ~np.isnan(expected)
        unsigned = np.dtype(f"u{result.itemsize}")
        np.testing.assert_array_equal(result[keep].view(unsigned), expected[keep].view(unsigned))
    else:
        np.testing.assert_array_equal(result, expected)


PUBLIC = {"Add": zevra.add, "Subtract": zevra.subtract, "Multiply": zevra.multiply}
NUMPY = {"Add": np.add, "Subtract": np.subtract, "Multiply": np.multiply}
BINARY = [form for form in _core.FORMS if form.operation in PUBLIC]


def name_of(form):
    return f"{form.operation}-{form.inputs[0].dtype}-{form.output.dtype}"


@pytest.mark.parametrize("form", BINARY, ids=name_of)
def test_add_subtract_multiply_equal_numpy_in_the_result_type(form, rng):
    """Integers widen and then wrap in the result type; floats are one IEEE operation."""
    source, target = form.inputs[0].dtype, form.output.dtype
    for length in LENGTHS:
        x, y = random_array(rng, source, length), random_array(rng, source, length, offset=source.itemsize)
        with np.errstate(all="ignore"):
            expected = NUMPY[form.operation](x.astype(target), y.astype(target))
        assert_bits_equal(PUBLIC[form.operation](x, y, dtype=target), expected)
        out = np.full(length, 1, target)
        assert PUBLIC[form.operation](x, y, out=out) is out
        assert_bits_equal(out, expected)


def test_the_result_type_follows_the_input_unless_only_a_widening_form_exists(rng):
    x = np.arange(5, dtype=np.uint8)
    assert zevra.add(x, x).dtype == np.uint8
    assert zevra.add(x, x, dtype=np.uint16).dtype == np.uint16
    assert zevra.add(x.astype(np.int8), x.astype(np.int8)).dtype == np.int16
    assert zevra.multiply(x.astype(np.int32), x.astype(np.int32)).dtype == np.int64
    np.testing.assert_array_equal(zevra.subtract(np.uint8([0]), np.uint8([1]), dtype=np.uint16), [65535])
    # Python lists and scalars become arrays of their numpy type; shapes are kept.
    assert zevra.add([1.5, 2.0], [0.5, 1.0]).tolist() == [2.0, 3.0]
    assert zevra.add(1.5, 2.0).shape == ()
    matrix = random_array(rng, np.float32, 12).reshape(3, 4)
    assert_bits_equal(zevra.multiply(matrix, matrix), matrix * matrix)


@pytest.mark.parametrize("dtype", list(_core._forms("Negate")), ids=str)
def test_negate_equals_numpy(dtype, rng):
    for length in LENGTHS:
        x = random_array(rng, dtype, length)
        with np.errstate(all="ignore"):
            assert_bits_equal(zevra.negate(x), np.negative(x))
    if dtype.kind == "i":
        smallest = np.array([np.iinfo(dtype).min], dtype)
        assert zevra.negate(smallest)[0] == np.iinfo(dtype).min


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=str)
def test_multiply_add_rounds_the_product_before_the_sum(dtype, rng):
    for length in LENGTHS:
        x, y, z = (random_array(rng, dtype, length, offset=k * np.dtype(dtype).itemsize) for k in range(3))
        with np.errstate(all="ignore"):
            expected = x * y + z
            expected_scalar = x * dtype(0.75) + z
        assert_bits_equal(zevra.multiply_add(x, y, z), expected)
        assert_bits_equal(zevra.multiply_add(x, 0.75, z), expected_scalar)
        assert_bits_equal(zevra.multiply_add(x, np.array(0.75, dtype), z), expected_scalar)
    # A product and a sum that a fused multiply-add would round once: 1 + 2^-30 squared, minus 1.
    a = np.array([1 + 2.0**-30], np.float64)
    assert zevra.multiply_add(a, a, np.array([-1.0]))[0] == (a * a - 1.0)[0]


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=str)
def test_multiply_add_into_each_of_its_arrays(dtype, rng):
    """out may be x, y or z itself; the scalar form adds into z in place."""
    x, y, z = (random_array(rng, dtype, 100) for _ in range(3))
    with np.errstate(all="ignore"):
        expected, expected_scalar = x * y + z, x * dtype(3.0) + z
    for name in ("x", "y", "z"):
        arrays = {"x": x.copy(), "y": y.copy(), "z": z.copy()}
        assert_bits_equal(zevra.multiply_add(arrays["x"], arrays["y"], arrays["z"], out=arrays[name]), expected)
        assert_bits_equal(arrays[name], expected)
    for name in ("x", "z"):
        arrays = {"x": x.copy(), "z": z.copy()}
        zevra.multiply_add(arrays["x"], 3.0, arrays["z"], out=arrays[name])
        assert_bits_equal(arrays[name], expected_scalar)
        assert_bits_equal(arrays["z" if name == "x" else "x"], z if name == "x" else x)
    other = np.empty_like(z)
    zevra.multiply_add(x, 3.0, z, out=other)
    assert_bits_equal(other, expected_scalar)


def test_an_input_may_be_the_output_of_an_element_wise_function(rng):
    x = random_array(rng, np.float64, 257)
    y = random_array(rng, np.float64, 257)
    expected = x + y
    zevra.add(x, y, out=x)
    assert_bits_equal(x, expected)
    x = np.abs(random_array(rng, np.float64, 100)) + 1.0
    expected = np.log(x)
    zevra.log(x, out=x)
    np.testing.assert_allclose(x, expected, rtol=1e-15)


def ulps_apart(a, b):
    """Distance in units in the last place, NaN positions required to agree."""
    np.testing.assert_array_equal(np.isnan(a), np.isnan(b))
    keep = ~np.isnan(a)
    ordered = [np.where(v < 0, np.int64(-2**63) - v, v) for v in (a[keep].view(np.int64), b[keep].view(np.int64))]
    return int(np.abs(ordered[0] - ordered[1]).max(initial=0))


inf, nan = np.inf, np.nan
# (input, result) where zevra's results are exact; some differ from numpy on purpose: sin and tan
# of -0.0 are +0.0, as the argument reduction adds zeros.
SPECIAL = {
    "exp": [(0.0, 1.0), (-0.0, 1.0), (inf, inf), (-inf, 0.0), (nan, nan), (710.0, inf), (-746.0, 0.0)],
    "log": [(0.0, -inf), (inf, inf), (1.0, 0.0), (-1.0, nan), (-inf, nan), (nan, nan)],
    "sin": [(0.0, 0.0), (-0.0, 0.0), (inf, nan), (-inf, nan), (nan, nan)],
    "tan": [(0.0, 0.0), (-0.0, 0.0), (inf, nan), (-inf, nan), (nan, nan)],
}


@pytest.mark.parametrize("function,reference,draw,ulps", [
    (zevra.exp, np.exp, lambda rng, n: rng.uniform(-746.0, 710.0, n), 3),
    # exponentially spread positive arguments, subnormals included
    (zevra.log, np.log, lambda rng, n: np.exp(rng.uniform(-745.0, 709.7, n)), 3),
    # within the range where the reduction by multiples of pi/2 is exact
    (zevra.sin, np.sin, lambda rng, n: rng.uniform(-1e5, 1e5, n), 4),
    (zevra.tan, np.tan, lambda rng, n: rng.uniform(-1e5, 1e5, n), 6),
], ids=lambda v: getattr(v, "__name__", None))
def test_elementary_functions_agree_with_numpy_to_a_few_ulps(function, reference, draw, ulps, rng):
    for length in LENGTHS:
        x = draw(rng, length)
        with np.errstate(all="ignore"):
            assert ulps_apart(function(x), reference(x)) <= ulps
    inputs, results = (np.array(column) for column in zip(*SPECIAL[function.__name__]))
    assert_bits_equal(function(inputs), results)


@pytest.mark.parametrize("dtype", [np.float32, np.float64], ids=str)
def test_dot_and_sum_squares_are_within_rounding_of_the_exact_sums(dtype, rng):
    epsilon = np.finfo(dtype).eps
    for length in LENGTHS:
        x, y = random_array(rng, dtype, length), random_array(rng, dtype, length)
        x[~np.isfinite(x)] = 1.0
        y[~np.isfinite(y)] = 2.0
        products, squares = x.astype(np.float64) * y, x.astype(np.float64) ** 2
        dot, sum_squares = zevra.dot(x, y), zevra.sum_squares(x)
        assert type(dot) is float and type(sum_squares) is float
        # Any order of summation stays within length rounding errors of the exact sum.
        bound = (length + 1) * epsilon * 1.01
        assert abs(dot - np.sum(products, dtype=np.longdouble)) <= bound * np.sum(np.abs(products)) + 1e-300
        assert abs(sum_squares - np.sum(squares, dtype=np.longdouble)) <= bound * np.sum(squares) + 1e-300
        assert zevra.dot(x, y) == dot  # the same input gives the same bits
    assert zevra.dot(np.array([], dtype), np.array([], dtype)) == 0.0
    assert zevra.sum_squares(np.array([3.0, 4.0], dtype)) == 25.0


# ---------------------------------------------------------------------------------------------
# Refusals: nothing reaches the C library unless it can only touch the arrays it was given.

def misaligned(dtype, length):
    buffer = bytearray(length * np.dtype(dtype).itemsize + 1)
    return np.frombuffer(buffer, dtype=dtype, count=length, offset=1)


def test_a_wrong_element_type_is_a_type_error_naming_the_accepted_ones():
    with pytest.raises(TypeError, match=r"add: x has dtype int64; add takes uint8, int8, .*float64"):
        zevra.add(np.arange(3), np.arange(3))
    with pytest.raises(TypeError, match=r"exp: x has dtype float32; exp takes float64"):
        zevra.exp(np.ones(3, np.float32))
    with pytest.raises(TypeError, match=r"y has dtype uint16 but x has uint8"):
        zevra.add(np.ones(3, np.uint8), np.ones(3, np.uint16))
    with pytest.raises(TypeError, match=r"uint8 inputs give uint8, uint16, not int32"):
        zevra.add(np.ones(3, np.uint8), np.ones(3, np.uint8), dtype=np.int32)
    with pytest.raises(TypeError, match=r"negate: int8 inputs give int8, not uint16"):
        zevra.negate(np.ones(3, np.int8), out=np.ones(3, np.uint16))
    with pytest.raises(TypeError, match=r"out has dtype uint16 but dtype=uint8"):
        zevra.add(np.ones(3, np.uint8), np.ones(3, np.uint8), out=np.ones(3, np.uint16), dtype=np.uint8)
    with pytest.raises(TypeError, match=r"out must be a numpy array"):
        zevra.exp(np.ones(3), out=[0.0, 0.0, 0.0])
    with pytest.raises(TypeError, match=r"dot: x has dtype float16"):
        zevra.dot(np.ones(3, np.float16), np.ones(3, np.float16))
    with pytest.raises(TypeError, match=r"x has dtype >f8"):
        zevra.sin(np.ones(3, ">f8"))
    with pytest.raises(TypeError, match=r"takes float32, float64"):
        zevra.multiply_add(np.ones(3, np.int32), 2, np.ones(3, np.int32))
    with pytest.raises(TypeError, match=r"y has dtype float64 but x has float32"):
        zevra.multiply_add(np.ones(3, np.float32), np.float64(2.0), np.ones(3, np.float32))
    with pytest.raises(TypeError, match=r"y must be an array or a number"):
        zevra.multiply_add(np.ones(3), "2", np.ones(3))
    with pytest.raises(TypeError):
        zevra.add(np.array(["a", "b"]), np.array(["c", "d"]))


def test_a_layout_the_c_functions_cannot_take_is_a_value_error():
    x = np.ones(10)
    with pytest.raises(ValueError, match=r"y has shape \(9,\) but x has \(10,\)"):
        zevra.add(x, np.ones(9))
    with pytest.raises(ValueError, match=r"x is not C-contiguous"):
        zevra.exp(x[::2])
    with pytest.raises(ValueError, match=r"x is not C-contiguous"):
        zevra.add(np.ones((4, 4)).T, np.ones((4, 4)))
    with pytest.raises(ValueError, match=r"y is not aligned to its 8-byte elements"):
        zevra.dot(np.ones(5), misaligned(np.float64, 5))
    with pytest.raises(ValueError, match=r"out has shape \(5,\); expected \(10,\)"):
        zevra.exp(x, out=np.empty(5))
    with pytest.raises(ValueError, match=r"out is not C-contiguous"):
        zevra.exp(x, out=np.empty(20)[::2])
    with pytest.raises(ValueError, match=r"out is not aligned"):
        zevra.exp(x, out=misaligned(np.float64, 10))
    read_only = np.empty(10)
    read_only.flags.writeable = False
    with pytest.raises(ValueError, match=r"out is read-only"):
        zevra.exp(x, out=read_only)
    with pytest.raises(ValueError, match=r"z has shape"):
        zevra.multiply_add(x, 2.0, np.ones(3))
    with pytest.raises(ValueError, match=r"y has shape"):
        zevra.dot(x, np.ones((2, 5)))


def test_an_output_that_partly_overlaps_an_input_is_refused():
    data = np.arange(20, dtype=np.float64)
    with pytest.raises(ValueError, match=r"out overlaps x without being the same array"):
        zevra.exp(data[:10], out=data[1:11])
    bytes_ = np.zeros(16, np.uint8)
    with pytest.raises(ValueError, match=r"out overlaps x"):
        zevra.add(bytes_[:8], bytes_[:8], out=bytes_.view(np.uint16))
    with pytest.raises(ValueError, match=r"out overlaps z"):
        zevra.multiply_add(data[:5], 2.0, data[5:10], out=data[6:11])
    np.testing.assert_array_equal(data, np.arange(20))


def test_the_table_lists_every_core_and_math_function_of_the_header():
    header = os.environ.get("ZEVRA_HEADER")
    if not header:
        pytest.skip("ZEVRA_HEADER does not name zevra.h")
    with open(header) as file:
        declared = set(re.findall(r"\b(zev(?:Core|Math)_\w+)\(", file.read()))
    assert declared == set(_core.EXPORTS)
