# SPDX-License-Identifier: BSD-3-Clause
"""dot and sum_squares as generalized ufuncs over the last axis: every row summed by one call of
the zevra function, against that function called directly."""

import numpy as np
import pytest

import zevra
from support import LENGTHS, assert_bits_equal, call_c, random_array

EXPORTS = {
    ("dot", np.float32): "zevCore_DotProduct_V32fV32f_S32f",
    ("dot", np.float64): "zevCore_DotProduct_V64fV64f_S64f",
    ("sum_squares", np.float32): "zevCore_SumSquares_V32f_S32f",
    ("sum_squares", np.float64): "zevCore_SumSquares_V64f_S64f",
}
ARITY = {"dot": 2, "sum_squares": 1}


def finite(rng, dtype, length, offset=0):
    x = random_array(rng, dtype, length, offset)
    x[~np.isfinite(x)] = 1.0
    return x


@pytest.mark.parametrize("name,dtype", list(EXPORTS), ids=lambda v: getattr(v, "__name__", v))
def test_one_row_is_one_call_of_the_zevra_function(name, dtype, rng):
    ufunc, export = getattr(zevra, name), EXPORTS[name, dtype]
    for length in LENGTHS:
        for offset in (0, np.dtype(dtype).itemsize):  # the tuned kernels' sums start at an aligned element
            rows = [finite(rng, dtype, length, offset) for _ in range(ARITY[name])]
            result = ufunc(*rows)
            assert type(result) is dtype
            assert_bits_equal(result, call_c(export, *rows))


@pytest.mark.parametrize("name,dtype", list(EXPORTS), ids=lambda v: getattr(v, "__name__", v))
def test_each_row_of_an_array_is_summed_where_it_lies_or_from_an_aligned_copy(name, dtype, rng):
    """2-D and 3-D arrays give one sum per row (not one sum of everything); a contiguous row is
    summed in place, a strided one from a copy at a 64-byte boundary."""
    ufunc, export = getattr(zevra, name), EXPORTS[name, dtype]
    for rows, length in [(3, 1), (5, 37), (4, 600), (2, 3000)]:
        arrays = [finite(rng, dtype, rows * length).reshape(rows, length) for _ in range(ARITY[name])]
        result = ufunc(*arrays)
        assert result.shape == (rows,) and result.dtype == dtype
        for i in range(rows):
            assert_bits_equal(result[i], call_c(export, *[a[i] for a in arrays]))
        columns = [np.asfortranarray(a) for a in arrays]  # each row strided by the number of rows
        strided = ufunc(*columns)
        for i in range(rows):
            copies = []
            for c in columns:
                copy = random_array(rng, dtype, length)
                copy[...] = c[i]
                copies.append(copy)
            assert_bits_equal(strided[i], call_c(export, *copies))
        stacked = ufunc(*[np.stack([a, a]) for a in arrays])
        assert stacked.shape == (2, rows)
        assert_bits_equal(stacked[1], result)


def test_rows_broadcast_and_axes_follow_numpy():
    x = np.arange(24.0).reshape(2, 3, 4)
    y = np.arange(4.0)
    assert zevra.dot(x, y).shape == (2, 3)
    assert zevra.dot(x, y).tolist() == (x @ y).tolist()
    assert zevra.dot(x, x, axis=1).tolist() == np.einsum("ijk,ijk->ik", x, x).tolist()
    assert zevra.sum_squares(x, axis=0).tolist() == (x * x).sum(axis=0).tolist()
    out = np.empty((2, 3))
    assert zevra.sum_squares(x, out=out) is out
    assert out.tolist() == (x * x).sum(axis=-1).tolist()
    assert zevra.dot([1.0, 2, 3], [4, 5, 6]) == 32.0 and zevra.dot([1.0, 2, 3], [4, 5, 6]).dtype == np.float64
    with pytest.raises(TypeError, match="did not contain a loop"):
        zevra.dot([1, 2, 3], [4, 5, 6])  # int64 rows, which zevra has no sums of
    with pytest.raises(ValueError):
        zevra.dot(np.ones(3), np.ones(4))
    with pytest.raises(TypeError):
        zevra.dot(np.ones(3, complex), np.ones(3, complex))


def test_an_empty_row_sums_to_zero():
    assert zevra.dot(np.array([]), np.array([])) == 0.0
    assert zevra.sum_squares(np.zeros((3, 0), np.float32)).tolist() == [0.0, 0.0, 0.0]
    assert zevra.sum_squares(np.zeros((0, 5))).shape == (0,)


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
def test_the_sums_are_within_rounding_of_the_exact_ones(dtype, rng):
    epsilon = np.finfo(dtype).eps
    for length in LENGTHS:
        x, y = finite(rng, dtype, length), finite(rng, dtype, length)
        products, squares = x.astype(np.float64) * y, x.astype(np.float64) ** 2
        bound = (length + 1) * epsilon * 1.01
        assert abs(zevra.dot(x, y) - np.sum(products, dtype=np.longdouble)) <= bound * np.sum(np.abs(products)) + 1e-300
        assert abs(zevra.sum_squares(x) - np.sum(squares, dtype=np.longdouble)) <= bound * np.sum(squares) + 1e-300
    # A float32 accumulator: each 1 is lost against 2**24 when added in order.
    big = np.array([2.0**24] + [1.0] * 3, dtype)
    if dtype == np.float32:
        assert zevra.dot(big, np.ones(4, dtype)) == 2.0**24


def test_a_row_too_long_to_copy_is_a_memory_error():
    """A broadcast row of 2**44 elements takes no memory, but its copy would: numpy raises the
    loop's MemoryError."""
    with pytest.raises(MemoryError):
        zevra.sum_squares(np.broadcast_to(np.float64(1.0), (1, 2**44)))


def test_where_and_axis_none_are_refused_as_numpy_refuses_them_for_generalized_ufuncs():
    """numpy's generalized ufuncs take neither where= nor axis=None; the rows of a flattened
    array give the sum of all its elements."""
    m = np.arange(12.0).reshape(3, 4)
    with pytest.raises(TypeError):
        zevra.dot(m, m, where=np.ones(3, bool))
    with pytest.raises(TypeError):
        zevra.sum_squares(m, axis=None)
    assert zevra.sum_squares(m.ravel()) == (m * m).sum()
