"""Checks that make every call into the C library safe: the C functions trust their arguments,
so element types, lengths, layout, alignment and overlap are all settled here first."""

import numpy as np


def element_name(dtype):
    return np.dtype(dtype).name


def names(dtypes):
    return ", ".join(element_name(d) for d in dtypes)


def check_layout(function, name, array):
    if not array.flags.c_contiguous:
        raise ValueError(
            f"{function}: {name} is not C-contiguous; np.ascontiguousarray({name}) gives a contiguous copy")
    if not array.flags.aligned:
        raise ValueError(f"{function}: {name} is not aligned to its {array.itemsize}-byte elements")


def check_dtype(function, name, array, accepted):
    if array.dtype not in accepted:
        raise TypeError(f"{function}: {name} has dtype {array.dtype}; {function} takes {names(accepted)}")


def check_same(function, arrays, names_):
    first, first_name = arrays[0], names_[0]
    for array, name in zip(arrays[1:], names_[1:]):
        if array.dtype != first.dtype:
            raise TypeError(f"{function}: {name} has dtype {array.dtype} but {first_name} has {first.dtype}; "
                            f"they must be the same")
        if array.shape != first.shape:
            raise ValueError(f"{function}: {name} has shape {array.shape} but {first_name} has {first.shape}; "
                             f"they must be the same (zevra does not broadcast)")


def check_output(function, out, shape, dtype, inputs, input_names):
    """out as the C function will write it: an ndarray of the input's shape and the result's dtype,
    writeable, contiguous, aligned, and either apart from every input or exactly one of them."""
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{function}: out must be a numpy array, not {type(out).__name__}")
    if out.dtype != dtype:
        raise TypeError(f"{function}: out has dtype {out.dtype}; expected {element_name(dtype)}")
    if out.shape != shape:
        raise ValueError(f"{function}: out has shape {out.shape}; expected {shape}, the shape of the inputs")
    if not out.flags.writeable:
        raise ValueError(f"{function}: out is read-only")
    check_layout(function, "out", out)
    for array, name in zip(inputs, input_names):
        if np.may_share_memory(out, array) and not same_memory(out, array):
            raise ValueError(f"{function}: out overlaps {name} without being the same array")


def same_memory(a, b):
    return a.ctypes.data == b.ctypes.data and a.dtype == b.dtype and a.size == b.size
