# SPDX-License-Identifier: BSD-3-Clause
"""zevra's element-wise ufuncs: every loop against its zevra function called directly, every layout
numpy hands a loop against contiguous data, and the ufunc interface against numpy's own."""

import functools
import itertools
import operator
import os
import re
from pathlib import Path

import numpy as np
import pytest

import zevra
from support import LENGTHS, assert_bits_equal, bits, call_c, random_array, signature
from zevra import _zevra

ELEMENTWISE = ["add", "subtract", "multiply", "negate", "multiply_add", "exp", "log", "sin", "tan"]
LOOPS = [(name, types, export, kind, scalar) for name, loops in _zevra.loops().items() if name in ELEMENTWISE
         for types, export, kind, scalar in loops]


def loop_dtypes(types):
    inputs, output = types.split("->")
    return [np.dtype(code) for code in inputs], np.dtype(output)


def arguments(rng, types, length):
    inputs, _ = loop_dtypes(types)
    return [random_array(rng, dtype, length, offset=k * dtype.itemsize) for k, dtype in enumerate(inputs)]


@pytest.mark.parametrize("name,types,export,kind,scalar", LOOPS, ids=[f"{n}-{t}" for n, t, *_ in LOOPS])
def test_every_loop_gives_the_bits_of_its_zevra_function(name, types, export, kind, scalar, rng):
    """Each loop, chosen by its signature, on contiguous data of every length around the
    kernels' and the loop's blocks (and the float32 loops' blocks of 2048); a loop of the other
    signedness on the same bytes; a float32 loop of a Math function the double function's
    results rounded once to float32."""
    _, output = loop_dtypes(types)
    for length in LENGTHS + ([2047, 2048, 2049, 5000] if kind == "float32 in float64" else []):
        inputs = arguments(rng, types, length)
        if kind == "float32 in float64":
            with np.errstate(all="ignore"):
                expected = call_c(export, *[x.astype(np.float64) for x in inputs]).astype(np.float32)
        else:
            expected = call_c(export, *inputs).view(output)
        with np.errstate(all="ignore"):
            assert_bits_equal(getattr(zevra, name)(*inputs, signature=types), expected)


@pytest.mark.parametrize("name,types", [(n, t) for n, t, _, _, s in LOOPS if s], ids=lambda v: str(v))
@pytest.mark.filterwarnings("ignore:invalid value")
def test_multiply_add_with_one_multiplier_gives_the_bits_of_the_scalar_form(name, types, rng):
    """The form that takes x2 as a scalar, wherever the multiplier is one value for a run: into
    a new array, into x3 itself, into x1 itself, into strided and broadcast operands."""
    dtype = loop_dtypes(types)[1]
    (_, export, _, scalar), = [loop for loop in _zevra.loops()[name] if loop[0] == types]
    # A broadcast x2 of a call up to 8192 elements numpy copies into its buffer; beyond, the loop
    # gets it with a step of 0.
    for length in [1, 2, 17, 511, 513, 1500, 17000]:
        x, z = random_array(rng, dtype, length), random_array(rng, dtype, length, offset=dtype.itemsize)
        s = dtype.type(rng.standard_normal())
        expected = call_c(scalar, x, np.array([s]), z)
        assert_bits_equal(call_c(export, x, np.full(length, s), z), expected)
        assert_bits_equal(zevra.multiply_add(x, s, z), expected)
        for target in ("x", "z"):
            arrays = {"x": x.copy(), "z": z.copy()}
            assert zevra.multiply_add(arrays["x"], s, arrays["z"], out=arrays[target]) is arrays[target]
            assert_bits_equal(arrays[target], expected)
        out = np.full(2 * length, 7, dtype)
        zevra.multiply_add(np.repeat(x, 2)[::2], s, np.repeat(z, 2)[::2], out=out[::2])
        assert_bits_equal(out[::2], expected)
        assert (out[1::2] == 7).all()
        rows = zevra.multiply_add(np.stack([x, z]), np.array([[s], [2 * s]], dtype), z)
        assert_bits_equal(rows[0], expected)
        assert_bits_equal(rows[1], call_c(scalar, z, np.array([2 * s], dtype), z))


@pytest.mark.parametrize("dtype,e", [(np.float32, 2.0**-12), (np.float64, 2.0**-30)])
def test_multiply_add_rounds_the_product_before_the_sum(dtype, e):
    # (1 + e)^2 rounds to 1 + 2e before the addition of -(1 + 2e); a fused multiply-add gives e^2.
    a, c = np.array([1 + e], dtype), np.array([-(1 + 2 * e)], dtype)
    assert zevra.multiply_add(a, a, c)[0] == 0.0
    assert zevra.multiply_add(a, a[0], c)[0] == 0.0


INTEGERS = [np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64]
NUMPY = {"add": np.add, "subtract": np.subtract, "multiply": np.multiply, "negate": np.negative}


@pytest.mark.parametrize("name", ["add", "subtract", "multiply", "negate"])
@pytest.mark.parametrize("dtype", INTEGERS + [np.float32, np.float64], ids=lambda d: np.dtype(d).name)
@pytest.mark.filterwarnings("ignore:invalid value", "ignore:overflow")
def test_the_same_type_loops_equal_numpys_own(name, dtype, rng):
    """int8 + int8 is int8 and wraps, as in numpy; floats are one IEEE operation."""
    arity = 1 if name == "negate" else 2
    for length in [0, 1, 33, 1000]:
        inputs = [random_array(rng, dtype, length) for _ in range(arity)]
        with np.errstate(all="ignore"):
            expected = NUMPY[name](*inputs)
        assert_bits_equal(getattr(zevra, name)(*inputs), expected)


@pytest.mark.parametrize("name", ["add", "subtract", "multiply"])
def test_the_widening_loops_are_exact_in_the_wider_type(name, rng):
    for narrow, wide in [(np.uint8, np.uint16), (np.int8, np.int16), (np.uint16, np.uint32), (np.int16, np.int32),
                         (np.uint32, np.uint64), (np.int32, np.int64)]:
        x, y = random_array(rng, narrow, 1000), random_array(rng, narrow, 1000)
        expected = NUMPY[name](x.astype(wide), y.astype(wide))
        assert_bits_equal(getattr(zevra, name)(x, y, dtype=wide), expected)
        code = np.dtype(narrow).char * 2 + "->" + np.dtype(wide).char
        assert_bits_equal(getattr(zevra, name)(x, y, signature=code), expected)
        out = np.empty(1000, wide)
        assert getattr(zevra, name)(x, y, out=out, signature=code) is out
        assert_bits_equal(out, expected)


TYPES = INTEGERS + [np.float32, np.float64]


def operand_kinds():
    """(label, operand) of every kind of operand numpy takes: Python ints, floats and bools (small,
    negative and beyond the narrow types), and of each of the ten types a numpy scalar and a 0-d
    array (a small value and one near the type's largest, which numpy 1.x's value-based rules
    tell apart) and an array."""
    kinds = [(f"int {v}", v) for v in (3, -3, 300, -300, 2**33, 2**63)]
    kinds += [(f"float {v}", v) for v in (0.5, -2.5, 1e300)] + [("bool", True)]
    for t in TYPES:
        name = np.dtype(t).name
        big = np.iinfo(t).max // 2 if np.dtype(t).kind in "ui" else np.finfo(t).max / 4
        for value in (t(3), t(big)):
            kinds += [(f"{name}({value})", value), (f"0-d {name}({value})", np.array(value))]
        kinds.append((f"{name}[]", np.array([0, 1, 2, 100], t)))
    return kinds


def outcome(ufunc, operands):
    try:
        with np.errstate(all="ignore"):
            return ufunc(*operands)
    except Exception as error:  # what numpy raises, zevra must raise
        return error


def mismatch(name, operands, expected, result):
    """What differs between numpy's outcome and zevra's for one call, or None."""
    if isinstance(expected, Exception):
        return None if type(result) is type(expected) else f"numpy raises {expected!r}, zevra gives {result!r}"
    dtype = np.asarray(expected).dtype
    ufunc = getattr(zevra, name)
    if not any(all(np.dtype(c) == dtype for c in types.replace("->", "")) for types in ufunc.types):
        # No loop of numpy's types: numpy's TypeError, never a result in other types.
        if isinstance(result, np.core._exceptions._UFuncNoLoopError):
            return None
        return f"numpy computes in {dtype}, which zevra has no loop for; zevra gives {result!r}"
    if isinstance(result, Exception):
        return f"numpy gives {expected!r} ({dtype}), zevra raises {result!r}"
    if type(result) is not type(expected) or result.dtype != dtype:
        return f"numpy gives {type(expected).__name__} of {dtype}, zevra {type(result).__name__} of {result.dtype}"
    if name in ("exp", "log", "sin", "tan"):
        close = np.allclose(result, expected, rtol=8 * np.finfo(dtype).eps, atol=0, equal_nan=True)
        return None if close else f"numpy gives {expected!r}, zevra {result!r}"
    return None if np.array_equal(bits(result), bits(expected)) else f"numpy gives {expected!r}, zevra {result!r}"


@pytest.mark.parametrize("name", ["add", "subtract", "multiply", "negate", "exp", "log", "sin", "tan"])
def test_every_kind_of_operand_gets_numpys_type_and_value(name):
    """For every pair of operand kinds (every kind alone, for a function of one operand): the
    type and the value of numpy's own ufunc, by the installed numpy's rules; where zevra has no
    loop for numpy's type (bool, float16, object), numpy's TypeError for a missing loop; where
    numpy raises, the same exception."""
    ufunc, reference = getattr(zevra, name), getattr(np, "negative" if name == "negate" else name)
    kinds = operand_kinds()
    combinations = itertools.product(kinds, repeat=ufunc.nin)
    failures = []
    for combination in combinations:
        labels, operands = zip(*combination)
        problem = mismatch(name, operands, outcome(reference, operands), outcome(ufunc, operands))
        if problem:
            failures.append(f"{name}({', '.join(labels)}): {problem}")
    assert not failures, f"{len(failures)} calls differ from numpy's:\n" + "\n".join(failures[:40])


def test_the_examples_of_numpys_value_based_rules():
    """The calls that gave other types and values than numpy's when zevra picked the first of its
    loops the operands cast to safely."""
    ones = np.ones(2, np.uint8)
    assert_bits_equal(zevra.subtract(ones, 300), np.array([65237, 65237], np.uint16))
    assert zevra.add(ones, 300).dtype == np.uint16
    assert zevra.add(np.ones(2, np.uint32), 2**33).dtype == np.uint64
    assert zevra.add(ones, 1).dtype == np.uint8  # a Python int that fits the array's type
    x = np.arange(200, 205, dtype=np.uint8)
    assert zevra.add(x, x).tolist() == [144, 146, 148, 150, 152]
    assert zevra.add(x, x, dtype=np.uint16).tolist() == [400, 402, 404, 406, 408]  # the widening loop
    assert zevra.subtract(np.int8(-128), np.int8(1)) == np.int8(127)
    assert zevra.subtract(np.int8(-128), np.int8(1), dtype=np.int16) == np.int16(-129)


@pytest.mark.parametrize("name", ["multiply_add", "dot", "sum_squares"])
def test_the_ufuncs_numpy_has_none_of_compute_in_the_result_type_of_their_inputs(name):
    """x1 * x2 + x3 and the sums of rows in np.result_type of the operands; a type zevra has no
    loop for is numpy's TypeError for a missing loop."""
    ufunc = getattr(zevra, name)
    shapes = {"multiply_add": (), "dot": (3,), "sum_squares": (3,)}[name]
    kinds = [(label, value) for label, value in operand_kinds()
             if not shapes or np.ndim(value) == 1]  # rows: arrays only
    for combination in itertools.product(kinds, repeat=ufunc.nin):
        labels, operands = zip(*combination)
        with np.errstate(all="ignore"):
            expected = np.result_type(*operands)
            result = outcome(ufunc, operands)
        if expected.char in "fd":
            assert not isinstance(result, Exception), (labels, result)
            assert np.asarray(result).dtype == expected, (labels, result)
        else:
            assert isinstance(result, np.core._exceptions._UFuncNoLoopError), (labels, result)
    x = np.array([1.5, 2.0, -3.0], np.float32)
    assert zevra.multiply_add(x, 2.0, x).dtype == np.float32  # a Python float beside float32, as numpy
    assert_bits_equal(zevra.multiply_add(x, np.float64(2.0), x), np.multiply(x, 2.0) + x)


def test_scalars_lists_and_broadcasting_work_as_in_numpy():
    one = zevra.exp(1.0)
    assert type(one) is np.float64 and bits(one) == 0x4005BF0A8B14576A
    assert type(zevra.add(np.uint8(200), np.uint8(100))) is np.uint8 and zevra.add(np.uint8(200), np.uint8(100)) == 44
    assert zevra.exp([0, 1, 2]).dtype == np.float64 and zevra.exp([0, 1, 2])[0] == 1.0
    assert zevra.add([1.5, 2.0], [0.5, 1.0]).tolist() == [2.0, 3.0]
    assert zevra.add(np.arange(3)[:, None], np.arange(4)).tolist() == np.add.outer(np.arange(3), np.arange(4)).tolist()
    assert zevra.multiply.outer(np.arange(3), np.arange(4)).tolist() == np.multiply.outer(np.arange(3), np.arange(4)).tolist()
    assert zevra.exp(np.ones((2, 3), order="F"), order="F").flags.f_contiguous
    with pytest.raises(ValueError):
        zevra.add(np.ones(3), np.ones(4))


def test_out_where_and_casting_follow_numpy():
    x = np.linspace(-1.0, 1.0, 10)
    out = np.full(10, -7.0)
    mask = np.arange(10) % 3 == 0
    assert zevra.exp(x, out=out, where=mask) is out
    assert_bits_equal(out[mask], zevra.exp(x[mask]))
    assert (out[~mask] == -7.0).all()
    (alone,) = zevra.exp(x, out=(np.empty(10),)),
    assert alone.shape == (10,)
    with pytest.raises(np.core._exceptions._UFuncOutputCastingError):
        zevra.add(np.ones(3, np.uint8), np.ones(3, np.uint8), out=np.empty(3, np.int8), casting="safe")
    with pytest.raises(TypeError):
        zevra.add(np.ones(3), np.ones(3), casting="no", dtype=np.float32)
    with pytest.raises(TypeError, match="did not contain a loop with signature matching types"):
        zevra.exp(np.array([1j]))  # numpy computes in complex128
    with pytest.raises(TypeError):
        zevra.add(np.array(["a"]), np.array(["b"]))
    # numpy's types: float32 in float32, int64 (and lists of ints) in float64, int8 in float16,
    # which zevra has no loop for.
    assert zevra.exp(np.float32(1.0)).dtype == np.float32
    assert zevra.sin(np.arange(4)).dtype == np.float64
    assert zevra.exp(np.linspace(0.0, 1.0, 5), dtype=np.float32).dtype == np.float32
    with pytest.raises(TypeError, match="float16"):
        zevra.exp(np.arange(4, dtype=np.int8))


def misaligned(array):
    buffer = np.zeros(array.nbytes + 1, np.uint8)
    view = buffer[1:].view(array.dtype).reshape(array.shape)
    view[...] = array
    assert not view.flags.aligned
    return view


def layouts(rng, dtype, output, arity):
    """(description, operands, out) over which a ufunc must give the bits of its contiguous call:
    strided, reversed, transposed, broadcast, misaligned and in-place operands, and strided and
    misaligned outputs, each at lengths around the loops' blocks of 512 and 8192 elements."""
    dtype = np.dtype(dtype)
    for n in [7, 511, 513, 1500, 17000]:
        base = [random_array(rng, dtype, 2 * n, offset=k * dtype.itemsize) for k in range(arity)]
        yield "strided", [b[::2] for b in base], None
        yield "reversed", [b[n - 1::-1] for b in base], None
        yield "one strided", [base[0][::2]] + [b[:n] for b in base[1:]], None
        if dtype.itemsize > 1:
            yield "misaligned", [misaligned(b[:n]) for b in base], None
        yield "strided out", [b[:n] for b in base], np.zeros(2 * n, output)[::2]
        if np.dtype(output).itemsize > 1:
            yield "misaligned out", [b[:n] for b in base], misaligned(np.zeros(n, output))
        if dtype == output:
            operands = [b[:n].copy() for b in base]
            yield "in place", operands, operands[0]
        yield "first broadcast", [base[0][:1]] + [b[:n] for b in base[1:]], None
        if arity > 1:
            yield "last broadcast", [b[:n] for b in base[:-1]] + [base[-1][:1]], None
    square = [random_array(rng, dtype, 40 * 37).reshape(40, 37) for _ in range(arity)]
    yield "transposed", [s.T for s in square], None
    yield "rows and columns", [square[0][:, :1]] + [s[:1, :] for s in square[1:]], None
    yield "columns", [s[:, ::3] for s in square], None


@pytest.mark.parametrize("name,types", [("exp", "d->d"), ("log", "d->d"), ("sin", "d->d"), ("tan", "d->d"),
                                        ("add", "dd->d"), ("subtract", "ff->f"), ("add", "BB->H"),
                                        ("multiply", "hh->i"), ("multiply", "ll->l"), ("negate", "b->b"),
                                        ("negate", "d->d"), ("multiply_add", "fff->f"), ("multiply_add", "ddd->d")],
                         ids=lambda v: str(v))
def test_every_layout_gives_the_bits_of_contiguous_data(name, types, rng):
    ufunc = getattr(zevra, name)
    inputs, output = loop_dtypes(types)
    for what, operands, out in layouts(rng, inputs[0], output, len(inputs)):
        shape = np.broadcast_shapes(*[o.shape for o in operands])
        contiguous = [np.ascontiguousarray(np.broadcast_to(o, shape)) for o in operands]
        with np.errstate(all="ignore"):
            expected = ufunc(*contiguous, signature=types)
            result = ufunc(*operands, out=out, signature=types)
        assert out is None or result is out, what
        assert_bits_equal(result, expected, what)


def test_cast_inputs_go_through_numpys_buffers(rng):
    """Inputs numpy casts to the loop's type reach the loop in its buffers of 8192 elements."""
    x = rng.integers(-50, 50, 20000)
    assert_bits_equal(zevra.exp(x), zevra.exp(x.astype(np.float64)))
    y = rng.standard_normal(20000).astype(np.float32)
    assert_bits_equal(zevra.add(y, y, dtype=np.float64), zevra.add(y.astype(np.float64), y.astype(np.float64)))
    assert_bits_equal(zevra.sin(y[::3], dtype=np.float64), zevra.sin(y[::3].astype(np.float64)))
    assert_bits_equal(zevra.sin(y[::3]), zevra.sin(y[::3].copy()))  # float32, strided


@pytest.mark.filterwarnings("ignore:invalid value", "ignore:overflow")
def test_reduce_accumulate_and_at_take_the_elements_in_order(rng):
    """numpy's reduce and accumulate hand the loop its own output as an input; the elements are
    then added one after the other, as a loop in order would."""
    integers = rng.integers(-1000, 1000, (37, 1000))
    for axis in (0, 1, None):
        assert_bits_equal(zevra.add.reduce(integers, axis=axis), np.add.reduce(integers, axis=axis))
        assert_bits_equal(zevra.multiply.reduce(integers % 3, axis=axis), np.multiply.reduce(integers % 3, axis=axis))
    assert_bits_equal(zevra.add.accumulate(integers, axis=1), np.add.accumulate(integers, axis=1))
    assert_bits_equal(zevra.subtract.accumulate(integers[0]), np.subtract.accumulate(integers[0]))
    floats = random_array(rng, np.float64, 3000)
    floats[~np.isfinite(floats)] = 1.0
    assert zevra.add.reduce(floats) == functools.reduce(operator.add, floats.tolist())
    assert_bits_equal(zevra.add.accumulate(floats), np.add.accumulate(floats))
    counts = np.zeros(5, np.int64)
    zevra.add.at(counts, [0, 0, 3, 0], 1)
    assert counts.tolist() == [3, 0, 0, 1, 0]


ULPS = {"exp": 3, "log": 3, "sin": 4, "tan": 6}
inf, nan = np.inf, np.nan
# (input, result) where zevra's results are exact, some of them on purpose unlike numpy's: sin and
# tan of -0.0 are +0.0, log of -0.0 is NaN, exp(1.0) is one ulp above math.e.
SPECIAL = {
    "exp": [(0.0, 1.0), (-0.0, 1.0), (1.0, 2.7182818284590455), (inf, inf), (-inf, 0.0), (nan, nan), (710.0, inf),
            (-746.0, 0.0)],
    "log": [(0.0, -inf), (-0.0, nan), (inf, inf), (1.0, 0.0), (-1.0, nan), (-inf, nan), (nan, nan)],
    "sin": [(0.0, 0.0), (-0.0, 0.0), (inf, nan), (-inf, nan), (nan, nan)],
    "tan": [(0.0, 0.0), (-0.0, 0.0), (inf, nan), (-inf, nan), (nan, nan)],
}
DRAW = {
    "exp": lambda rng, n: rng.uniform(-746.0, 710.0, n),
    "log": lambda rng, n: np.exp(rng.uniform(-745.0, 709.7, n)),  # subnormals included
    "sin": lambda rng, n: rng.uniform(-1e5, 1e5, n),
    "tan": lambda rng, n: rng.uniform(-1e5, 1e5, n),
}


def ulps_apart(a, b):
    np.testing.assert_array_equal(np.isnan(a), np.isnan(b))
    keep = ~np.isnan(a)
    ordered = [np.where(v < 0, np.int64(-2**63) - v, v) for v in (a[keep].view(np.int64), b[keep].view(np.int64))]
    return int(np.abs(ordered[0] - ordered[1]).max(initial=0))


@pytest.mark.parametrize("name", ["exp", "log", "sin", "tan"])
def test_elementary_functions_agree_with_numpy_to_a_few_ulps_and_give_their_special_values(name, rng):
    for length in LENGTHS:
        x = DRAW[name](rng, length)
        with np.errstate(all="ignore"):
            assert ulps_apart(getattr(zevra, name)(x), getattr(np, name)(x)) <= ULPS[name]
    inputs, results = (np.array(column) for column in zip(*SPECIAL[name]))
    result = getattr(zevra, name)(inputs)
    np.testing.assert_array_equal(np.isnan(result), np.isnan(results))
    assert_bits_equal(result[~np.isnan(results)], results[~np.isnan(results)])


@pytest.mark.parametrize("name", ["exp", "log", "sin", "tan"])
def test_float32_results_are_the_double_results_rounded_once(name, rng):
    """Within half an ulp of float32 and a little more (the double result's own error): at least
    as close to the exact value as numpy's float32 functions; the special values in float32."""
    x = DRAW[name](rng, 100_000).astype(np.float32)
    x = x[np.isfinite(x) & (x != 0)]
    with np.errstate(all="ignore"):
        exact = getattr(np, name)(x.astype(np.float64))  # within an ulp of double: ample here
        result, numpys = getattr(zevra, name)(x), getattr(np, name)(x)
    assert result.dtype == np.float32
    finite = np.isfinite(exact) & (np.abs(exact) < np.finfo(np.float32).max) & (np.abs(exact) > 1e-37)
    ulp = np.spacing(np.abs(exact[finite]).astype(np.float32)).astype(np.float64)
    error = np.abs(result[finite] - exact[finite]) / ulp
    assert error.max() <= 0.5 + 1e-6
    assert error.max() <= (np.abs(numpys[finite] - exact[finite]) / ulp).max()
    inputs, results = (np.array(column, np.float32) for column in zip(*SPECIAL[name]))
    with np.errstate(all="ignore"):
        result = getattr(zevra, name)(inputs)
        expected = np.array([r for _, r in SPECIAL[name]]).astype(np.float32)
    np.testing.assert_array_equal(np.isnan(result), np.isnan(expected))
    keep = ~np.isnan(expected) & np.isin(inputs, [0.0, np.inf, -np.inf, 1.0, -1.0])
    assert_bits_equal(result[keep], expected[keep])


def test_the_elementary_functions_raise_no_floating_point_warning_and_arithmetic_does():
    with np.errstate(all="raise"):
        zevra.exp(np.array([inf, nan, 1000.0, -1000.0]))
        zevra.log(np.array([-1.0, 0.0, -0.0, nan]))
        zevra.sin(np.array([inf, -inf, nan]))
        zevra.tan(np.array([inf, nan]))
        with pytest.raises(FloatingPointError, match="overflow"):
            zevra.add(np.array([1e308]), np.array([1e308]))
        with pytest.raises(FloatingPointError, match="invalid"):
            zevra.multiply(np.array([0.0]), np.array([inf]))


def test_the_ufuncs_pickle_by_name_as_numpys_do():
    """What dask and distributed send to their workers."""
    import pickle

    for name in ELEMENTWISE + ["dot", "sum_squares"]:
        assert pickle.loads(pickle.dumps(getattr(zevra, name))) is getattr(zevra, name)


def test_each_ufunc_says_its_loops_and_what_it_guarantees():
    for name in ELEMENTWISE:
        ufunc = getattr(zevra, name)
        assert isinstance(ufunc, np.ufunc) and ufunc.__name__ == name
        for types, export, _, scalar in _zevra.loops()[name]:
            assert types in ufunc.types and types in ufunc.__doc__ and export in ufunc.__doc__
            assert scalar is None or scalar in ufunc.__doc__
    assert zevra.exp.types == ["f->f", "d->d"] and zevra.multiply_add.types == ["fff->f", "ddd->d"]
    assert zevra.add.types[:4] == ["bb->b", "bb->h", "BB->B", "BB->H"]
    for name, bound in [("exp", "1.1 ulp on [-745, 710]; at most 1.05 ulp on [-1, 1]"), ("log", "1.6 ulp on positive doubles"),
                        ("sin", "1.5 ulp on [-10, 10]"), ("tan", "3.4 ulp on [-10, 10], on 0 < |x| <= 10")]:
        doc = " ".join(getattr(zevra, name).__doc__.split())
        assert f"Accuracy: at most {bound}" in doc
        # next to the bounds, the modes they hold in
        assert doc.index("The bounds hold in the default floating-point mode only") - doc.index("Accuracy:") < 400
    assert "x > 709.782712893384 gives +inf" in " ".join(zevra.exp.__doc__.split())
    assert "two's complement" in zevra.add.__doc__ and "never a fused multiply-add" in zevra.multiply_add.__doc__


def test_every_math_function_of_the_list_is_a_ufunc_of_its_name():
    """math/functions.h names each Math function as Python knows it."""
    functions = Path(__file__).resolve().parents[2] / "math" / "functions.h"
    if not functions.exists():
        pytest.skip(f"no {functions}")
    listed = re.findall(r"X\((zevMath_\w+), (\w+), \w+\)", functions.read_text())
    assert listed
    for export, name in listed:
        assert [(loop[0], loop[1]) for loop in _zevra.loops()[name]] == [("f->f", export), ("d->d", export)]
        assert isinstance(getattr(zevra, name), np.ufunc)


def test_the_loops_hold_every_core_and_math_function_of_the_header():
    header = os.environ.get("ZEVRA_HEADER")
    if not header:
        pytest.skip("ZEVRA_HEADER does not name zevra.h")
    with open(header) as file:
        declared = set(re.findall(r"\b(zev(?:Core|Math)_\w+)\(", file.read()))
    reached = {export for loops in _zevra.loops().values() for _, export, _, _ in loops}
    reached |= {scalar for loops in _zevra.loops().values() for *_, scalar in loops if scalar}
    assert reached == declared
    for name in declared:
        tokens, output, kind = signature(name)
        assert tokens and output  # every name parses as the tests read it
