"""Element-wise arithmetic, reductions and elementary functions on numpy arrays."""

import ctypes
import re
from collections import namedtuple

import numpy as np

from . import _arrays
from ._library import declare

# Every zevCore_* and zevMath_* function of the C interface. A name says what the function takes:
# zev<Family>_<Operation>_<inputs>_<outputs>, each a run of tokens such as V8u (a vector of zev8u),
# S64f (one zev64f) or IV32f (a vector of zev32f read and written in place). The wrappers below
# are made from this list alone.
EXPORTS = """
    zevCore_Add_V8uV8u_V8u zevCore_Add_V8uV8u_V16u zevCore_Add_V8sV8s_V16s
    zevCore_Add_V16uV16u_V16u zevCore_Add_V16uV16u_V32u zevCore_Add_V16sV16s_V32s
    zevCore_Add_V32uV32u_V32u zevCore_Add_V32uV32u_V64u zevCore_Add_V32sV32s_V64s
    zevCore_Add_V64uV64u_V64u zevCore_Add_V32fV32f_V32f zevCore_Add_V64fV64f_V64f
    zevCore_Subtract_V8uV8u_V8u zevCore_Subtract_V8uV8u_V16u zevCore_Subtract_V8sV8s_V16s
    zevCore_Subtract_V16uV16u_V16u zevCore_Subtract_V16uV16u_V32u zevCore_Subtract_V16sV16s_V32s
    zevCore_Subtract_V32uV32u_V32u zevCore_Subtract_V32uV32u_V64u zevCore_Subtract_V32sV32s_V64s
    zevCore_Subtract_V64uV64u_V64u zevCore_Subtract_V32fV32f_V32f zevCore_Subtract_V64fV64f_V64f
    zevCore_Multiply_V8uV8u_V8u zevCore_Multiply_V8uV8u_V16u zevCore_Multiply_V8sV8s_V16s
    zevCore_Multiply_V16uV16u_V16u zevCore_Multiply_V16uV16u_V32u zevCore_Multiply_V16sV16s_V32s
    zevCore_Multiply_V32uV32u_V32u zevCore_Multiply_V32uV32u_V64u zevCore_Multiply_V32sV32s_V64s
    zevCore_Multiply_V64uV64u_V64u zevCore_Multiply_V32fV32f_V32f zevCore_Multiply_V64fV64f_V64f
    zevCore_MultiplyAdd_V32fV32fV32f_V32f zevCore_MultiplyAdd_V64fV64fV64f_V64f
    zevCore_MultiplyAdd_V32fS32fIV32f_IV32f zevCore_MultiplyAdd_V64fS64fIV64f_IV64f
    zevCore_Negate_V8s_V8s zevCore_Negate_V16s_V16s zevCore_Negate_V32s_V32s zevCore_Negate_V64s_V64s
    zevCore_Negate_V32f_V32f zevCore_Negate_V64f_V64f
    zevCore_DotProduct_V32fV32f_S32f zevCore_DotProduct_V64fV64f_S64f
    zevCore_SumSquares_V32f_S32f zevCore_SumSquares_V64f_S64f
    zevMath_Exp_V64f_V64f zevMath_Log_V64f_V64f zevMath_Sin_V64f_V64f zevMath_Tan_V64f_V64f
""".split()

_ELEMENTS = {
    "8u": np.uint8, "8s": np.int8, "16u": np.uint16, "16s": np.int16, "32u": np.uint32, "32s": np.int32,
    "64u": np.uint64, "64s": np.int64, "32f": np.float32, "64f": np.float64,
}
_NAME = re.compile(r"zev(?:Core|Math)_([A-Za-z]+)_((?:I?[VS]\d+[usf])+)_((?:I?[VS]\d+[usf])+)$")
_TOKEN = re.compile(r"(IV|V|S)(\d+[usf])")

Token = namedtuple("Token", "kind dtype")
# One C function: its operation ("Add"), its input tokens, its one output token, and the function.
Form = namedtuple("Form", "operation inputs output function")


def _tokens(run):
    return tuple(Token(kind, np.dtype(_ELEMENTS[code])) for kind, code in _TOKEN.findall(run))


def _form(name):
    operation, inputs, outputs = _NAME.match(name).groups()
    inputs, (output,) = _tokens(inputs), _tokens(outputs)
    # The in-place output repeats its input and adds no argument; a scalar output is written
    # through a pointer like a vector. Every pointer is passed as an address.
    pointers = len(inputs) + (output.kind != "IV")
    function = declare(name, *[ctypes.c_void_p] * pointers, ctypes.c_uint64)
    return Form(operation, inputs, output, function)


FORMS = [_form(name) for name in EXPORTS]


def _forms(operation):
    """{input dtype: {output dtype: C function}} for the operation's forms on vectors alone."""
    table = {}
    for form in FORMS:
        if form.operation == operation and all(t.kind == "V" for t in form.inputs):
            table.setdefault(form.inputs[0].dtype, {})[form.output.dtype] = form.function
    return table


def _result_dtype(function, x, outputs, out, dtype):
    """The output element type: out's, or dtype, or the input's own, or the one widening form."""
    if dtype is not None:
        dtype = np.dtype(dtype)
        if out is not None and isinstance(out, np.ndarray) and out.dtype != dtype:
            raise TypeError(f"{function}: out has dtype {out.dtype} but dtype={dtype} was asked for")
    elif isinstance(out, np.ndarray):
        dtype = out.dtype
    elif x.dtype in outputs:
        dtype = x.dtype
    else:
        (dtype,) = outputs
    if dtype not in outputs:
        raise TypeError(f"{function}: {x.dtype} inputs give {_arrays.names(outputs)}, not {dtype}")
    return dtype


def _elementwise(public, operation, parameters):
    """The call behind add(x, y), negate(x), exp(x) and the like, on the operation's forms."""
    forms = _forms(operation)

    def call(values, out, dtype):
        arrays = [np.asarray(value) for value in values]
        _arrays.check_dtype(public, parameters[0], arrays[0], forms)
        _arrays.check_same(public, arrays, parameters)
        for array, name in zip(arrays, parameters):
            _arrays.check_layout(public, name, array)
        x = arrays[0]
        outputs = forms[x.dtype]
        result_dtype = _result_dtype(public, x, outputs, out, dtype)
        if out is None:
            out = np.empty(x.shape, result_dtype)
        else:
            _arrays.check_output(public, out, x.shape, result_dtype, arrays, parameters)
        outputs[result_dtype](*[a.ctypes.data for a in arrays], out.ctypes.data, x.size)
        return out

    return call, forms


def _unary(public, operation, summary):
    call, forms = _elementwise(public, operation, ("x",))

    def function(x, out=None):
        return call((x,), out, None)

    return _named(function, public, summary, forms)


def _binary(public, operation, summary):
    call, forms = _elementwise(public, operation, ("x", "y"))

    def function(x, y, out=None, *, dtype=None):
        return call((x, y), out, dtype)

    return _named(function, public, summary, forms)


def _named(function, public, summary, forms):
    function.__name__ = function.__qualname__ = public
    lines = [f"{_arrays.element_name(i)} -> {_arrays.names(o)}" for i, o in forms.items()]
    function.__doc__ = (
        f"{summary}\n\nElement types (input -> result; out= or dtype= picks a widening result):\n    "
        + "\n    ".join(lines)
        + "\n\nArrays must be C-contiguous and of one shape; out, if given, must not partly overlap an input."
    )
    function.forms = forms
    return function


add = _binary("add", "Add", "x + y element by element; integers wrap.")
subtract = _binary("subtract", "Subtract", "x - y element by element; integers wrap.")
multiply = _binary("multiply", "Multiply", "x * y element by element; integers wrap.")
negate = _unary("negate", "Negate", "-x element by element; the most negative integer stays itself.")
exp = _unary("exp", "Exp", "The exponential of each element: +inf above about 709.78, +0 below about -745.13.")
log = _unary("log", "Log", "The natural logarithm of each element: NaN for negative numbers, -inf for +0.")
_REDUCTION = ("Every finite argument is reduced exactly by multiples of pi/2: in three parts below "
              "524288.61698514968, against 1216 bits of 2/pi from there up to the largest double. "
              "Infinities and NaNs give NaN; -0.0 gives +0.0.")
sin = _unary("sin", "Sin", "The sine of each element (radians). " + _REDUCTION)
tan = _unary("tan", "Tan", "The tangent of each element (radians). " + _REDUCTION)

_multiply_add_vectors = _elementwise("multiply_add", "MultiplyAdd", ("x", "y", "z"))[0]
_multiply_add_scalar = {form.inputs[0].dtype: form.function for form in FORMS
                        if form.operation == "MultiplyAdd" and form.output.kind == "IV"}


def multiply_add(x, y, z, out=None):
    """x * y + z element by element, the product rounded before the sum (never fused).

    y is an array like x and z, or one number; float32 or float64."""
    if np.ndim(y) != 0:
        return _multiply_add_vectors((x, y, z), out, None)
    x, z = np.asarray(x), np.asarray(z)
    _arrays.check_dtype("multiply_add", "x", x, _multiply_add_scalar)
    _arrays.check_same("multiply_add", [x, z], ("x", "z"))
    if isinstance(y, (np.ndarray, np.generic)):
        if y.dtype != x.dtype:
            raise TypeError(f"multiply_add: y has dtype {y.dtype} but x has {x.dtype}; they must be the same")
    elif not isinstance(y, (int, float)):
        raise TypeError(f"multiply_add: y must be an array or a number, not {type(y).__name__}")
    scalar = np.array(y, dtype=x.dtype)
    for array, name in ((x, "x"), (z, "z")):
        _arrays.check_layout("multiply_add", name, array)
    # The C function adds into z in place: into out itself when out is z, otherwise into out
    # filled with z first, or into a copy of z when out is x (which filling would overwrite).
    if out is None:
        out = target = z.copy()
    else:
        _arrays.check_output("multiply_add", out, x.shape, x.dtype, (x, z), ("x", "z"))
        if _arrays.same_memory(out, z):
            target = out
        elif _arrays.same_memory(out, x):
            target = z.copy()
        else:
            target = out
            out[...] = z
    _multiply_add_scalar[x.dtype](x.ctypes.data, scalar.ctypes.data, target.ctypes.data, x.size)
    if target is not out:
        out[...] = target
    return out


def _reduction(public, operation, parameters):
    forms = {dtype: outputs[dtype] for dtype, outputs in _forms(operation).items()}
    scalars = {np.dtype(np.float32): ctypes.c_float, np.dtype(np.float64): ctypes.c_double}

    def call(values):
        arrays = [np.asarray(value) for value in values]
        _arrays.check_dtype(public, parameters[0], arrays[0], forms)
        _arrays.check_same(public, arrays, parameters)
        for array, name in zip(arrays, parameters):
            _arrays.check_layout(public, name, array)
        result = scalars[arrays[0].dtype]()
        forms[arrays[0].dtype](*[a.ctypes.data for a in arrays], ctypes.addressof(result), arrays[0].size)
        return float(result.value)

    return call


_dot = _reduction("dot", "DotProduct", ("x", "y"))
_sum_squares = _reduction("sum_squares", "SumSquares", ("x",))


def dot(x, y):
    """The sum of x[i] * y[i] over float32 or float64 arrays of one shape, as a Python float.

    The tuned kernels add in several partial sums, so the last bits may differ from a sum taken
    strictly in order; the same input always gives the same result on one processor."""
    return _dot((x, y))


def sum_squares(x):
    """The sum of x[i] * x[i] over a float32 or float64 array, as a Python float (see dot)."""
    return _sum_squares((x,))
