// SPDX-License-Identifier: BSD-3-Clause
// zevra._zevra.Generator: a WELL1024a record owned by the object, and the draws into numpy arrays,
// all through the library's zevRandom_* functions. zevra.Generator (zevra/_random.py) derives from
// it for the arguments that numpy's Generator takes; random() is here whole, since a single draw
// must cost little more than numpy's.
//
// A lock per generator makes calls on one generator take turns; draws of many values release the
// GIL while they run (holding the lock), so that other threads go on meanwhile.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <numpy/arrayobject.h>

#include "zevra.h"

namespace zevra::python {

struct RandomFunctions {
    decltype(&::zevRandom_WELL1024a_Init) init;
    decltype(&::zevRandom_WELL1024a_Init_V32u) initSeed;
    decltype(&::zevRandom_WELL1024a_GenerateDiscreteUniform__V32u) raw;
    decltype(&::zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u) integers;
    decltype(&::zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32) uniform32;
    decltype(&::zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32) uniform64Fast;
    decltype(&::zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64) uniform64;
    decltype(&::zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f) representable32;
    decltype(&::zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f) representable64;
};
inline RandomFunctions randomFunctions;

// The generator's exports, looked up in the library; the name of the first one missing, or nullptr.
inline const char* findRandomFunctions(void* library)
{
    auto find = [library](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        return function != nullptr;
    };
    RandomFunctions& f = randomFunctions;
#define ZEVRA_FIND(member, name) \
    if (!find(f.member, #name))  \
        return #name;
    ZEVRA_FIND(init, zevRandom_WELL1024a_Init)
    ZEVRA_FIND(initSeed, zevRandom_WELL1024a_Init_V32u)
    ZEVRA_FIND(raw, zevRandom_WELL1024a_GenerateDiscreteUniform__V32u)
    ZEVRA_FIND(integers, zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u)
    ZEVRA_FIND(uniform32, zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32)
    ZEVRA_FIND(uniform64Fast, zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32)
    ZEVRA_FIND(uniform64, zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64)
    ZEVRA_FIND(representable32, zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f)
    ZEVRA_FIND(representable64, zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f)
#undef ZEVRA_FIND
    return nullptr;
}

struct GeneratorObject {
    PyObject_HEAD
    zevRandom_WELL1024a record;
    PyThread_type_lock lock;
};

// From this many values on, a draw runs without the GIL.
inline constexpr npy_intp manyValues = 1 << 14;

// Holds the generator's lock for a call (waiting for it without the GIL), and releases the GIL
// for a draw of many values.
class Turn {
public:
    explicit Turn(GeneratorObject* g) : g_(g)
    {
        if (!PyThread_acquire_lock(g_->lock, NOWAIT_LOCK)) {
            Py_BEGIN_ALLOW_THREADS PyThread_acquire_lock(g_->lock, WAIT_LOCK);
            Py_END_ALLOW_THREADS
        }
    }
    ~Turn()
    {
        if (released_)
            PyEval_RestoreThread(released_);
        PyThread_release_lock(g_->lock);
    }
    void withoutGil(npy_intp values)
    {
        if (values >= manyValues)
            released_ = PyEval_SaveThread();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    GeneratorObject* g_;
    PyThreadState* released_ = nullptr;
};

inline constexpr npy_intp chunk = 2048;

// Floats in [0, 1) as numpy's: the top 53 bits of a 64-bit draw (two raw outputs, the second the
// high half) times 2**-53, or the top 24 bits of one raw output times 2**-24. The raw outputs are
// drawn into the result's own bytes, then turned into floats where they lie.
inline void drawUnit(zevRandom_WELL1024a* record, char* out, npy_intp n, bool single)
{
    for (npy_intp done = 0; done < n; done += chunk) {
        const npy_intp m = std::min(chunk, n - done);
        if (single) {
            auto* words = reinterpret_cast<zev32u*>(out) + done;
            randomFunctions.raw(record, words, zevSize(m));
            for (npy_intp i = 0; i < m; ++i) {
                const float value = float(words[i] >> 8) * 0x1p-24f;
                std::memcpy(words + i, &value, sizeof(value));
            }
        } else {
            char* bytes = out + done * 8;
            randomFunctions.raw(record, reinterpret_cast<zev32u*>(bytes), zevSize(2 * m));
            for (npy_intp i = 0; i < m; ++i) {
                std::uint64_t draw;
                std::memcpy(&draw, bytes + 8 * i, 8); // little-endian: the second output is the high half
                const double value = double(draw >> 11) * 0x1p-53;
                std::memcpy(bytes + 8 * i, &value, 8);
            }
        }
    }
}

inline void storeInteger(char* out, npy_intp i, int size, std::uint64_t value)
{
    // Two's complement: the low bytes of the value are the element, signed or not.
    switch (size) {
    case 1: out[i] = char(value); break;
    case 2: { const std::uint16_t v = std::uint16_t(value); std::memcpy(out + 2 * i, &v, 2); } break;
    case 4: { const std::uint32_t v = std::uint32_t(value); std::memcpy(out + 4 * i, &v, 4); } break;
    default: std::memcpy(out + 8 * i, &value, 8); break;
    }
}

inline std::uint64_t draw64(zevRandom_WELL1024a* record)
{
    zev32u words[2];
    randomFunctions.raw(record, words, 2);
    return std::uint64_t(words[1]) << 32 | words[0];
}

// n integers from low to top (both included, as 64-bit two's complement words, top - low the
// range less one) into elements of size bytes. A range of one integer takes no draw; one of up to
// 2**32 integers takes the library's unbiased draw of 32 bits, one value per output; a wider one
// the same reduction over 64-bit draws (two outputs each): a mask for a power of two, else the
// quotient of a draw below the largest multiple of the range.
inline void drawIntegers(zevRandom_WELL1024a* record, char* out, npy_intp n, int size, std::uint64_t low,
                         std::uint64_t top)
{
    const std::uint64_t span = top - low; // the number of integers less one
    if (span == 0) {
        for (npy_intp i = 0; i < n; ++i)
            storeInteger(out, i, size, low);
        return;
    }
    zev32u words[2 * chunk];
    if (span <= 0xFFFFFFFFu) {
        for (npy_intp done = 0; done < n; done += chunk) {
            const npy_intp m = std::min(chunk, n - done);
            randomFunctions.integers(record, 0, zev32u(span), words, zevSize(m));
            for (npy_intp i = 0; i < m; ++i)
                storeInteger(out, done + i, size, low + words[i]);
        }
        return;
    }
    const std::uint64_t count = span + 1; // 0 for all 2**64
    if ((count & span) == 0) {
        for (npy_intp done = 0; done < n; done += chunk) {
            const npy_intp m = std::min(chunk, n - done);
            randomFunctions.raw(record, words, zevSize(2 * m));
            for (npy_intp i = 0; i < m; ++i)
                storeInteger(out, done + i, size, low + ((std::uint64_t(words[2 * i + 1]) << 32 | words[2 * i]) & span));
        }
        return;
    }
    const std::uint64_t quotient = (0 - count) / count + 1, threshold = quotient * count;
    for (npy_intp i = 0; i < n; ++i) {
        std::uint64_t draw = draw64(record);
        while (draw >= threshold)
            draw = draw64(record);
        storeInteger(out, i, size, low + draw / quotient);
    }
}

// What _fill and _fill_bounds draw.
enum class Draw { raw, integers, uniform, uniformFast, representable };

// n values of a floating-point distribution on [low, high] into out (float32 or float64); low ==
// high gives low without a draw. The library's status.
inline zevStatus drawFloats(zevRandom_WELL1024a* record, Draw what, bool single, double low, double high, char* out,
                            npy_intp n)
{
    const RandomFunctions& f = randomFunctions;
    if (low == high && what != Draw::representable && std::isfinite(low)) {
        for (npy_intp i = 0; i < n; ++i) {
            if (single) {
                const float value = float(low);
                std::memcpy(out + 4 * i, &value, 4);
            } else {
                std::memcpy(out + 8 * i, &low, 8);
            }
        }
        return zevStatusOk;
    }
    auto* floats = reinterpret_cast<zev32f*>(out);
    auto* doubles = reinterpret_cast<zev64f*>(out);
    switch (what) {
    case Draw::representable:
        return single ? f.representable32(record, zev32f(low), zev32f(high), floats, zevSize(n))
                      : f.representable64(record, low, high, doubles, zevSize(n));
    case Draw::uniformFast:
        if (!single)
            return f.uniform64Fast(record, low, high, doubles, zevSize(n));
        [[fallthrough]];
    default:
        return single ? f.uniform32(record, zev32f(low), zev32f(high), floats, zevSize(n))
                      : f.uniform64(record, low, high, doubles, zevSize(n));
    }
}

inline GeneratorObject* generatorOf(PyObject* self) { return reinterpret_cast<GeneratorObject*>(self); }

inline PyObject* newGenerator(PyTypeObject* type, PyObject*, PyObject*)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (!self)
        return nullptr;
    GeneratorObject* g = generatorOf(self);
    g->lock = PyThread_allocate_lock();
    if (!g->lock) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    randomFunctions.init(&g->record);
    return self;
}

inline void freeGenerator(PyObject* self)
{
    GeneratorObject* g = generatorOf(self);
    if (g->lock)
        PyThread_free_lock(g->lock);
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type); // instances of a heap type hold a reference to it
}

// A contiguous, aligned (and writeable) array, or nullptr with TypeError.
inline PyArrayObject* contiguousArray(PyObject* object, bool writeable = true)
{
    auto* array = reinterpret_cast<PyArrayObject*>(object);
    if (!PyArray_Check(object) || !(writeable ? PyArray_ISCARRAY(array) : PyArray_ISCARRAY_RO(array))) {
        PyErr_SetString(PyExc_TypeError, "zevra: a contiguous, aligned, writeable array");
        return nullptr;
    }
    return array;
}

// _seed(words or None): the default seed, or 32 words (128 bytes) as they are. The status.
inline PyObject* seedGenerator(PyObject* self, PyObject* words)
{
    GeneratorObject* g = generatorOf(self);
    Turn turn(g);
    if (words == Py_None)
        return PyLong_FromUnsignedLong(randomFunctions.init(&g->record));
    Py_buffer view;
    if (PyObject_GetBuffer(words, &view, PyBUF_SIMPLE) < 0)
        return nullptr;
    zevStatus status = zevStatusInvalidArgument;
    if (view.len == 32 * 4) {
        zev32u seed[32];
        std::memcpy(seed, view.buf, sizeof(seed));
        status = randomFunctions.initSeed(&g->record, seed);
    }
    PyBuffer_Release(&view);
    return PyLong_FromUnsignedLong(status);
}

// _state() -> (32 words as bytes, index); _set_state(words, index).
inline PyObject* generatorState(PyObject* self, PyObject*)
{
    GeneratorObject* g = generatorOf(self);
    Turn turn(g);
    return Py_BuildValue("(y#I)", reinterpret_cast<const char*>(g->record.state), Py_ssize_t(sizeof(g->record.state)),
                         unsigned(g->record.index));
}

inline PyObject* setGeneratorState(PyObject* self, PyObject* arguments)
{
    Py_buffer view;
    unsigned index;
    if (!PyArg_ParseTuple(arguments, "y*I", &view, &index))
        return nullptr;
    if (view.len != Py_ssize_t(sizeof(zevRandom_WELL1024a::state)) || index >= 32) {
        PyBuffer_Release(&view);
        PyErr_SetString(PyExc_ValueError, "zevra: 32 words and an index from 0 to 31");
        return nullptr;
    }
    GeneratorObject* g = generatorOf(self);
    {
        Turn turn(g);
        std::memcpy(g->record.state, view.buf, sizeof(g->record.state));
        g->record.index = index;
    }
    PyBuffer_Release(&view);
    Py_RETURN_NONE;
}

// _fill(what, out, low, high) -> status: out (contiguous) filled with draws on scalar bounds:
// raw words, integers from low to high (both included, Python ints of out's type), or floats.
inline PyObject* fill(PyObject* self, PyObject* arguments)
{
    int what;
    PyObject *target, *lowObject, *highObject;
    if (!PyArg_ParseTuple(arguments, "iOOO", &what, &target, &lowObject, &highObject))
        return nullptr;
    PyArrayObject* out = contiguousArray(target);
    if (!out)
        return nullptr;
    const Draw draw = Draw(what);
    std::uint64_t lowWord = 0, highWord = 0;
    double low = 0, high = 0;
    if (draw == Draw::integers) {
        // Python ints of the element type: their 64-bit two's complement words.
        lowWord = PyLong_AsUnsignedLongLongMask(lowObject);
        highWord = PyLong_AsUnsignedLongLongMask(highObject);
    } else if (draw != Draw::raw) {
        low = PyFloat_AsDouble(lowObject);
        high = PyFloat_AsDouble(highObject);
    }
    if (PyErr_Occurred())
        return nullptr;
    GeneratorObject* g = generatorOf(self);
    char* data = PyArray_BYTES(out);
    const npy_intp n = PyArray_SIZE(out);
    const bool single = PyArray_ITEMSIZE(out) == 4;
    zevStatus status = zevStatusOk;
    {
        Turn turn(g);
        turn.withoutGil(n);
        if (draw == Draw::raw)
            status = n ? randomFunctions.raw(&g->record, reinterpret_cast<zev32u*>(data), zevSize(n)) : zevStatus(zevStatusOk);
        else if (draw == Draw::integers)
            drawIntegers(&g->record, data, n, int(PyArray_ITEMSIZE(out)), lowWord, highWord);
        else if (n)
            status = drawFloats(&g->record, draw, single, low, high, data, n);
    }
    return PyLong_FromUnsignedLong(status);
}

// _fill_bounds(what, out, lows, highs) -> status: the same with a low and a high per element
// (contiguous arrays of out's size: 64-bit integers for integers, float64 for floats), one call of
// the library per element; stops at the first bounds it refuses.
inline PyObject* fillBounds(PyObject* self, PyObject* arguments)
{
    int what;
    PyObject *target, *lowsObject, *highsObject;
    if (!PyArg_ParseTuple(arguments, "iOOO", &what, &target, &lowsObject, &highsObject))
        return nullptr;
    PyArrayObject* out = contiguousArray(target);
    PyArrayObject* lows = out ? contiguousArray(lowsObject, false) : nullptr;
    PyArrayObject* highs = lows ? contiguousArray(highsObject, false) : nullptr;
    if (!highs)
        return nullptr;
    const npy_intp n = PyArray_SIZE(out);
    if (PyArray_SIZE(lows) != n || PyArray_SIZE(highs) != n || PyArray_ITEMSIZE(lows) != 8 ||
        PyArray_ITEMSIZE(highs) != 8) {
        PyErr_SetString(PyExc_ValueError, "zevra: a low and a high of 8 bytes per element");
        return nullptr;
    }
    const Draw draw = Draw(what);
    GeneratorObject* g = generatorOf(self);
    char* data = PyArray_BYTES(out);
    const int size = int(PyArray_ITEMSIZE(out));
    zevStatus status = zevStatusOk;
    {
        Turn turn(g);
        turn.withoutGil(n);
        for (npy_intp i = 0; i < n && status == zevStatusOk; ++i) {
            if (draw == Draw::integers) {
                std::uint64_t low, high;
                std::memcpy(&low, PyArray_BYTES(lows) + 8 * i, 8);
                std::memcpy(&high, PyArray_BYTES(highs) + 8 * i, 8);
                drawIntegers(&g->record, data + i * size, 1, size, low, high);
            } else {
                double low, high;
                std::memcpy(&low, PyArray_BYTES(lows) + 8 * i, 8);
                std::memcpy(&high, PyArray_BYTES(highs) + 8 * i, 8);
                status = drawFloats(&g->record, draw, size == 4, low, high, data + i * size, 1);
            }
        }
    }
    return PyLong_FromUnsignedLong(status);
}

inline PyObject* float64Type = nullptr; // numpy.float64, random()'s default dtype

// random(size=None, dtype=np.float64, out=None), as numpy's Generator.random.
inline PyObject* drawRandom(PyObject* self, PyObject* const* arguments, Py_ssize_t count, PyObject* names)
{
    PyObject* values[3] = {Py_None, nullptr, Py_None}; // size, dtype, out
    static const char* const keywords[] = {"size", "dtype", "out"};
    const Py_ssize_t positional = PyVectorcall_NARGS(count);
    if (positional > 3) {
        PyErr_SetString(PyExc_TypeError, "random() takes at most 3 arguments");
        return nullptr;
    }
    std::copy(arguments, arguments + positional, values);
    for (Py_ssize_t k = 0; names && k < PyTuple_GET_SIZE(names); ++k) {
        const char* name = PyUnicode_AsUTF8(PyTuple_GET_ITEM(names, k));
        const auto* at = name ? std::find_if(std::begin(keywords), std::end(keywords),
                                             [name](const char* keyword) { return std::strcmp(keyword, name) == 0; })
                              : std::end(keywords);
        if (at == std::end(keywords)) {
            PyErr_Format(PyExc_TypeError, "random() got an unexpected keyword argument '%s'", name ? name : "?");
            return nullptr;
        }
        values[at - keywords] = arguments[positional + k];
    }
    GeneratorObject* g = generatorOf(self);
    PyArray_Descr* dtype = nullptr;
    if (!PyArray_DescrConverter2(values[1] ? values[1] : float64Type, &dtype))
        return nullptr;
    const int type = dtype ? dtype->type_num : NPY_FLOAT64;
    Py_XDECREF(dtype);
    if (type != NPY_FLOAT64 && type != NPY_FLOAT32) {
        PyErr_SetString(PyExc_TypeError, "random: dtype must be float32 or float64");
        return nullptr;
    }
    const bool single = type == NPY_FLOAT32;
    PyObject* out = values[2];
    if (out == Py_None && values[0] == Py_None) {
        // One value, as a Python float for float64 and a numpy float32 otherwise, as numpy gives.
        char value[8];
        {
            Turn turn(g);
            drawUnit(&g->record, value, 1, single);
        }
        if (!single) {
            double d;
            std::memcpy(&d, value, 8);
            return PyFloat_FromDouble(d);
        }
        PyArray_Descr* descr = PyArray_DescrFromType(NPY_FLOAT32);
        PyObject* scalar = PyArray_Scalar(value, descr, nullptr);
        Py_DECREF(descr);
        return scalar;
    }
    PyArrayObject* result = nullptr;
    if (out != Py_None) {
        if (!PyArray_Check(out) || PyArray_TYPE(reinterpret_cast<PyArrayObject*>(out)) != type) {
            PyErr_Format(PyExc_TypeError, "random: out must be a numpy array of %s", single ? "float32" : "float64");
            return nullptr;
        }
        Py_INCREF(out);
        result = reinterpret_cast<PyArrayObject*>(out);
    } else {
        PyArray_Dims shape{nullptr, 0};
        if (!PyArray_IntpConverter(values[0], &shape))
            return nullptr;
        result = reinterpret_cast<PyArrayObject*>(PyArray_SimpleNew(shape.len, shape.ptr, type));
        PyDimMem_FREE(shape.ptr);
        if (!result)
            return nullptr;
    }
    // A result that is not one contiguous block gets its values through one.
    PyArrayObject* block = result;
    if (!PyArray_ISCARRAY(result)) {
        block = reinterpret_cast<PyArrayObject*>(
            PyArray_NewLikeArray(result, NPY_CORDER, nullptr, 0));
        if (!block) {
            Py_DECREF(result);
            return nullptr;
        }
    }
    {
        const npy_intp n = PyArray_SIZE(block);
        Turn turn(g);
        turn.withoutGil(n);
        drawUnit(&g->record, PyArray_BYTES(block), n, single);
    }
    if (block != result) {
        const int status = PyArray_CopyInto(result, block);
        Py_DECREF(block);
        if (status < 0) {
            Py_DECREF(result);
            return nullptr;
        }
    }
    return reinterpret_cast<PyObject*>(result);
}

inline PyMethodDef generatorMethods[] = {
    {"random", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&drawRandom)), METH_FASTCALL | METH_KEYWORDS,
     "random(size=None, dtype=np.float64, out=None): floats in [0, 1), as numpy's Generator.random: k / 2**53 "
     "for float64 from the top 53 bits of a 64-bit draw (two raw outputs, the second the high half), k / 2**24 "
     "for float32 from the top 24 bits of one raw output, each k equally likely."},
    {"_seed", seedGenerator, METH_O, "_seed(words or None) -> status: the default seed, or 32 words as they are."},
    {"_state", generatorState, METH_NOARGS, "_state() -> (the 32 state words as bytes, index)."},
    {"_set_state", setGeneratorState, METH_VARARGS, "_set_state(words, index)."},
    {"_fill", fill, METH_VARARGS, "_fill(what, out, low, high) -> status: draws on one pair of bounds."},
    {"_fill_bounds", fillBounds, METH_VARARGS, "_fill_bounds(what, out, lows, highs) -> status: a pair per element."},
    {nullptr, nullptr, 0, nullptr},
};

inline PyType_Slot generatorSlots[] = {
    {Py_tp_doc, const_cast<char*>("A WELL1024a record and the library's draws from it (zevra.Generator's base).")},
    {Py_tp_new, reinterpret_cast<void*>(&newGenerator)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&freeGenerator)},
    {Py_tp_methods, generatorMethods},
    {0, nullptr},
};
inline PyType_Spec generatorSpec = {"zevra._zevra.Generator", sizeof(GeneratorObject), 0,
                                    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, generatorSlots};

// Adds the type to the module, once the library is loaded (a new record starts from its seed).
inline bool addGeneratorType(PyObject* module)
{
    PyObject* numpy = PyImport_ImportModule("numpy");
    float64Type = numpy ? PyObject_GetAttrString(numpy, "float64") : nullptr;
    Py_XDECREF(numpy);
    PyObject* type = float64Type ? PyType_FromSpec(&generatorSpec) : nullptr;
    if (!type || PyModule_AddObject(module, "Generator", type) < 0) {
        Py_XDECREF(type);
        return false;
    }
    return true;
}

} // namespace zevra::python
