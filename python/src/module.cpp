// SPDX-License-Identifier: BSD-3-Clause
// zevra._zevra: the zevCore_* and zevMath_* functions as numpy ufuncs, over a libzevra.so that
// the package picks at import time (ZEVRA_LIBRARY, an installation prefix or the system's
// loader). The extension is not linked against the library: load() opens the file it is given
// and looks every computational export up in it, so that a wrong file is refused by name before
// any ufunc exists.
//
// The ufuncs and their loops come from the library's one table of computational exports: each
// export's argument types from its declaration in zevra.h, its family, operation, role and scalar
// form from its row.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include "base/computational_exports.h"
#include "math/functions.h"
#include "python/src/generator.h"
#include "python/src/loops.h"
#include "python/src/texts.h"

#ifndef ZEVRA_VERSION
#error "ZEVRA_VERSION: the project's version, given by setup.py from CMakeLists.txt"
#endif

namespace zevra::python {
namespace {

// What a function's row of the export table says of its role: the shape scalarInPlace is the form
// of MultiplyAdd that takes a scalar, which serves multiply_add's loops rather than one of its own.
enum class Role { elementwise, reduction, scalarForm };

constexpr Role roleOf(ExportShape shape)
{
    switch (shape) {
    case ExportShape::scalarInPlace: return Role::scalarForm;
    case ExportShape::binaryReduction:
    case ExportShape::unaryReduction: return Role::reduction;
    default: return Role::elementwise;
    }
}

template <typename T>
inline constexpr char typeNumber = 0;
template <> inline constexpr char typeNumber<zev8u> = NPY_UINT8;
template <> inline constexpr char typeNumber<zev8s> = NPY_INT8;
template <> inline constexpr char typeNumber<zev16u> = NPY_UINT16;
template <> inline constexpr char typeNumber<zev16s> = NPY_INT16;
template <> inline constexpr char typeNumber<zev32u> = NPY_UINT32;
template <> inline constexpr char typeNumber<zev32s> = NPY_INT32;
template <> inline constexpr char typeNumber<zev64u> = NPY_UINT64;
template <> inline constexpr char typeNumber<zev64s> = NPY_INT64;
template <> inline constexpr char typeNumber<zev32f> = NPY_FLOAT32;
template <> inline constexpr char typeNumber<zev64f> = NPY_FLOAT64;

struct Entry {
    std::string_view name, family, operation;
    Role role;
    std::string_view scalarForm; // the export of the form that takes a scalar, or "none"
    int inputs;
    char types[4]; // numpy type numbers: the inputs', then the result's
    PyUFuncGenericFunction loop;
    PyUFuncGenericFunction narrowedLoop; // a Math function's on float32 elements
};

template <typename F, Role role, bool math>
constexpr Entry entry(std::string_view name, std::string_view family, std::string_view operation,
                      std::string_view scalarForm)
{
    using S = Shape<F>;
    Entry e{name, family, operation, role, scalarForm, S::inputs, {}, nullptr, nullptr};
    for (int k = 0; k < S::inputs; ++k)
        e.types[k] = typeNumber<typename S::Input>;
    e.types[S::inputs] = typeNumber<typename S::Output>;
    if constexpr (role == Role::reduction)
        e.loop = &reductionLoop<F>;
    else if constexpr (role == Role::elementwise && math) {
        e.loop = &mathLoop<F>;
        e.narrowedLoop = &narrowedMathLoop<F>;
    }
    else if constexpr (role == Role::elementwise)
        e.loop = &elementwiseLoop<F>;
    return e;
}

#define ZEVRA_PYTHON_ENTRY(name, family, operation, shape, Input, Output, scalarForm, ...)                 \
    entry<decltype(&::name), roleOf(ExportShape::shape), std::string_view(#family) == "Math">(#name, #family, #operation, \
                                                                                       #scalarForm),
constexpr Entry entries[] = {ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_PYTHON_ENTRY)};
#undef ZEVRA_PYTHON_ENTRY
constexpr std::size_t exportCount = std::size(entries);

// (With booleans, not pointers: gcc's -fsanitize=undefined makes a comparison with null
// non-constant.)
constexpr bool hasCoreText(std::string_view operation)
{
    for (const CoreText& text : coreTexts) {
        if (text.operation == operation)
            return true;
    }
    return false;
}

constexpr bool everyCoreOperationHasItsUfunc()
{
    for (const Entry& e : entries) {
        if (e.family == "Core" && !hasCoreText(e.operation))
            return false;
    }
    return true;
}
static_assert(everyCoreOperationHasItsUfunc(), "a zevCore_* operation without its ufunc in python/src/texts.h");

// The Math functions as math/functions.h lists them: each export's name in Python, the ranges on
// which its accuracy is measured (bound 0: measured, not bounded) and its special values, the
// first row that holds for x deciding.
struct MathFunction {
    std::string_view exportName, name;
};
constexpr MathFunction mathFunctions[] = {
#define ZEVRA_PYTHON_MATH(exportName, name, ...) {#exportName, #name},
    ZEVRA_MATH_FUNCTIONS(ZEVRA_PYTHON_MATH)
#undef ZEVRA_PYTHON_MATH
};

struct AccuracyRange {
    std::string_view name;
    const char* label;
    double bound;
};
constexpr AccuracyRange accuracyRanges[] = {
#define ZEVRA_PYTHON_RANGE(name, label, draw, low, high, bound, seed) {#name, label, bound},
    ZEVRA_MATH_ACCURACY(ZEVRA_PYTHON_RANGE)
#undef ZEVRA_PYTHON_RANGE
};

enum class When { above, below, signBit, zero, infinite };
enum class Value { nan, plusInfinity, minusInfinity, plusZero };
struct SpecialValue {
    std::string_view name;
    When when;
    double threshold;
    Value value;
};
constexpr SpecialValue specialValues[] = {
#define ZEVRA_PYTHON_SPECIAL(name, when, threshold, value) {#name, When::when, threshold, Value::value},
    ZEVRA_MATH_SPECIAL_VALUES(ZEVRA_PYTHON_SPECIAL)
#undef ZEVRA_PYTHON_SPECIAL
};

const MathText* mathTextOf(std::string_view name)
{
    for (const MathText& text : mathTexts) {
        if (text.name == name)
            return &text;
    }
    return nullptr;
}

// The same-width integer functions serve both signednesses: two's complement gives the same bits.
constexpr char otherSignedness(char type)
{
    switch (type) {
    case NPY_UINT8: return NPY_INT8;
    case NPY_INT8: return NPY_UINT8;
    case NPY_UINT16: return NPY_INT16;
    case NPY_INT16: return NPY_UINT16;
    case NPY_UINT32: return NPY_INT32;
    case NPY_INT32: return NPY_UINT32;
    case NPY_UINT64: return NPY_INT64;
    case NPY_INT64: return NPY_UINT64;
    default: return 0;
    }
}

// The form of a three-input function that takes its second input as one scalar, if it has one.
const Entry* scalarFormOf(const Entry& e)
{
    for (const Entry& form : entries) {
        if (form.name == e.scalarForm)
            return &form;
    }
    return nullptr;
}

bool hasTwin(const Entry& e)
{
    if (e.role != Role::elementwise || !otherSignedness(e.types[0]))
        return false;
    return std::all_of(e.types, e.types + e.inputs + 1, [&](char t) { return t == e.types[0]; });
}

// numpy's name of a type ("uint8"); the descriptors of the built-in types live as long as numpy.
const char* typeName(char type)
{
    PyArray_Descr* descr = PyArray_DescrFromType(type);
    const char* name = descr->typeobj->tp_name;
    Py_DECREF(descr);
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name;
}

char typeCharacter(char type)
{
    PyArray_Descr* descr = PyArray_DescrFromType(type);
    const char c = descr->type;
    Py_DECREF(descr);
    return c;
}

// Everything numpy keeps pointers to lives as long as the process: the loops' functions, data
// and type lists, the names and the texts.
void* addresses[exportCount];
LoopData loopData[exportCount];

// A loop runs its export on its own types, on the other signedness of the same width (two's
// complement: the same bits), or, for a Math function of doubles, on float32 elements widened to
// double and its results rounded once to float32.
enum class Kind { own, twin, narrowed };
constexpr const char* kindNames[] = {"own", "two's complement", "float32 in float64"};

struct Loop {
    const Entry* entry;
    char types[4];
    Kind kind;
};
constexpr std::size_t maxLoops = 3 * exportCount;
Loop loops[maxLoops];
std::size_t loopCount = 0;
PyUFuncGenericFunction loopFunctions[maxLoops];
void* loopDataPointers[maxLoops];
char loopTypes[4 * maxLoops];
std::size_t typeCount = 0;

constexpr std::size_t maxUfuncs = std::size(coreTexts) + std::size(mathTexts);
struct Made {
    char name[32];
    char doc[4096];
    std::size_t firstLoop, loops;
};
Made made[maxUfuncs];
std::size_t madeCount = 0;

void* library = nullptr;

// The loop's types as numpy writes them in ufunc.types: "BB->H".
void codesOf(const Loop& loop, char (&codes)[8])
{
    const int nargs = loop.entry->inputs + 1;
    int at = 0;
    for (int k = 0; k < nargs; ++k) {
        if (k == nargs - 1) {
            codes[at++] = '-';
            codes[at++] = '>';
        }
        codes[at++] = typeCharacter(loop.types[k]);
    }
    codes[at] = 0;
}

void appendf(char* text, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void appendf(char* text, std::size_t size, const char* format, ...)
{
    const std::size_t used = std::strlen(text);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + used, size - used, format, arguments);
    va_end(arguments);
}

// Appends text broken into lines of at most 76 characters, at spaces.
void appendWrapped(char* doc, std::size_t size, std::string_view text)
{
    constexpr std::size_t width = 76;
    while (!text.empty()) {
        std::size_t cut = text.size();
        if (cut > width) {
            cut = text.rfind(' ', width);
            if (cut == std::string_view::npos)
                cut = text.find(' ');
        }
        appendf(doc, size, "%.*s\n", int(std::min(cut, text.size())), text.data());
        text.remove_prefix(std::min(cut + 1, text.size()));
    }
}

void describe(Made& ufunc, const char* summary, const char* details, int nargs)
{
    const std::size_t size = sizeof(ufunc.doc);
    appendWrapped(ufunc.doc, size, summary);
    appendf(ufunc.doc, size, "\n");
    appendWrapped(ufunc.doc, size, details);
    appendf(ufunc.doc, size, "\nLoops (numpy's type codes; the zevra function each calls):\n");
    for (std::size_t i = ufunc.firstLoop; i < ufunc.firstLoop + ufunc.loops; ++i) {
        const Loop& loop = loops[i];
        char codes[8], names[64] = {};
        codesOf(loop, codes);
        for (int k = 0; k < nargs; ++k)
            appendf(names, sizeof(names), "%s%s", k == 0 ? "" : k == nargs - 1 ? " -> " : ", ", typeName(loop.types[k]));
        const int width = nargs > 3 ? 44 : 28;
        constexpr const char* notes[] = {"", " (two's complement: the same bits)",
                                         " (on the elements as float64, rounded once to float32)"};
        appendf(ufunc.doc, size, "    %-7s %-*s %.*s%s\n", codes, width, names, int(loop.entry->name.size()),
                loop.entry->name.data(), notes[int(loop.kind)]);
        if (const Entry* scalar = scalarFormOf(*loop.entry))
            appendf(ufunc.doc, size, "    %-7s %-*s %.*s (x2 one value)\n", "", width, "", int(scalar->name.size()),
                    scalar->name.data());
    }
}

// The types of a call are numpy's: those its own ufunc of the same name would compute in, by its
// own rules for the installed numpy (value-based for scalars in numpy 1.x, NEP 50 in 2.x), or for
// the ufuncs numpy has none of, the inputs' result type; dtype= and signature= choose among
// zevra's loops as numpy chooses among its own. Where zevra has no loop for those types, the call
// is numpy's TypeError for a missing loop, never computed in other types.
struct Resolution {
    PyUFuncObject* zevra;
    PyUFuncObject* numpy; // nullptr: the inputs' result type
};
Resolution resolutions[maxUfuncs];
PyObject* noLoopError = nullptr; // numpy's _UFuncNoLoopError

// Whether the ufunc has a loop for these types: of their very numbers, else of others of the same
// kinds and sizes, whose numbers they then take (numpy's loop selection compares numbers).
bool hasLoop(const PyUFuncObject* ufunc, PyArray_Descr** dtypes)
{
    for (bool exact : {true, false}) {
        for (int i = 0; i < ufunc->ntypes; ++i) {
            const char* types = ufunc->types + i * ufunc->nargs;
            bool same = true;
            for (int k = 0; k < ufunc->nargs; ++k)
                same = same && (exact ? dtypes[k]->type_num == types[k]
                                      : PyArray_EquivTypenums(dtypes[k]->type_num, types[k]));
            if (!same)
                continue;
            for (int k = 0; k < ufunc->nargs; ++k) {
                if (dtypes[k]->type_num != types[k])
                    Py_SETREF(dtypes[k], PyArray_DescrFromType(types[k]));
            }
            return true;
        }
    }
    return false;
}

void release(PyArray_Descr** dtypes, int count)
{
    for (int k = 0; k < count; ++k)
        Py_CLEAR(dtypes[k]);
}

int refuse(PyUFuncObject* ufunc, PyArray_Descr** dtypes)
{
    PyObject* types = PyTuple_New(ufunc->nargs);
    for (int k = 0; types && k < ufunc->nargs; ++k) {
        PyTuple_SET_ITEM(types, k, reinterpret_cast<PyObject*>(dtypes[k]));
        dtypes[k] = nullptr;
    }
    PyObject* error = types ? PyObject_CallFunctionObjArgs(noLoopError, ufunc, types, nullptr) : nullptr;
    if (error)
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error)), error);
    Py_XDECREF(error);
    Py_XDECREF(types);
    release(dtypes, ufunc->nargs);
    return -1;
}

int resultTypes(PyUFuncObject* ufunc, NPY_CASTING casting, PyArrayObject** operands, PyArray_Descr** dtypes)
{
    PyArray_Descr* common = PyArray_ResultType(ufunc->nin, operands, 0, nullptr);
    if (common && !PyArray_ISNBO(common->byteorder)) {
        PyArray_Descr* native = PyArray_DescrNewByteorder(common, NPY_NATIVE);
        Py_DECREF(common);
        common = native;
    }
    if (!common)
        return -1;
    for (int k = 0; k < ufunc->nargs; ++k) {
        Py_INCREF(common);
        dtypes[k] = common;
    }
    Py_DECREF(common);
    if (PyUFunc_ValidateCasting(ufunc, casting, operands, dtypes) < 0) {
        release(dtypes, ufunc->nargs);
        return -1;
    }
    return 0;
}

int resolveTypes(PyUFuncObject* ufunc, NPY_CASTING casting, PyArrayObject** operands, PyObject* typeTuple,
                 PyArray_Descr** dtypes)
{
    if (typeTuple)
        return PyUFunc_DefaultTypeResolver(ufunc, casting, operands, typeTuple, dtypes);
    const Resolution* resolution = std::find_if(std::begin(resolutions), std::end(resolutions),
                                                [ufunc](const Resolution& r) { return r.zevra == ufunc; });
    PyUFuncObject* numpy = resolution->numpy;
    const int status = numpy ? numpy->type_resolver(numpy, casting, operands, nullptr, dtypes)
                             : resultTypes(ufunc, casting, operands, dtypes);
    if (status < 0)
        return status;
    return hasLoop(ufunc, dtypes) ? 0 : refuse(ufunc, dtypes);
}

// One ufunc: the loops of every export of the operation (and their twins of the other
// signedness), in numpy's order of type numbers, so that numpy's search for the first loop that
// the inputs cast to safely finds the narrowest one, and the loop of the inputs' own type before
// the widening one.
PyObject* makeUfunc(std::string_view operation, const char* name, int identity, const char* signature,
                    PyObject* numpy, const char* summary, const char* details)
{
    Made& ufunc = made[madeCount++];
    std::snprintf(ufunc.name, sizeof(ufunc.name), "%s", name);
    ufunc.firstLoop = loopCount;
    int nin = 0;
    for (const Entry& e : entries) {
        if (e.operation != operation || e.role == Role::scalarForm)
            continue;
        nin = e.inputs;
        Loop loop{&e, {}, Kind::own};
        std::copy(e.types, e.types + 4, loop.types);
        loops[loopCount++] = loop;
        if (hasTwin(e)) {
            for (int k = 0; k <= e.inputs; ++k)
                loop.types[k] = otherSignedness(e.types[k]);
            loop.kind = Kind::twin;
            loops[loopCount++] = loop;
        } else if (e.family == "Math" && e.inputs == 1 && e.types[0] == NPY_FLOAT64 && e.types[1] == NPY_FLOAT64) {
            loop.types[0] = loop.types[1] = NPY_FLOAT32;
            loop.kind = Kind::narrowed;
            loops[loopCount++] = loop;
        }
    }
    // numpy's other numbers of the 64-bit integers (long long beside long, where both are 64 bits)
    // get the loops of their own types too, as numpy's own ufuncs have them, so that a result is of
    // the very type numpy gives.
    for (std::size_t i = ufunc.firstLoop, end = loopCount; i < end; ++i) {
        Loop loop = loops[i];
        const int nargs = loop.entry->inputs + 1;
        if (sizeof(long long) != sizeof(long) ||
            !std::all_of(loop.types, loop.types + nargs, [&](char t) { return t == loop.types[0]; }))
            continue;
        if (loop.types[0] == NPY_LONG || loop.types[0] == NPY_ULONG) {
            std::fill(loop.types, loop.types + nargs, loop.types[0] == NPY_LONG ? NPY_LONGLONG : NPY_ULONGLONG);
            loops[loopCount++] = loop;
        }
    }
    ufunc.loops = loopCount - ufunc.firstLoop;
    const int nargs = nin + 1;
    Loop* first = loops + ufunc.firstLoop;
    std::sort(first, first + ufunc.loops, [nargs](const Loop& a, const Loop& b) {
        return std::lexicographical_compare(a.types, a.types + nargs, b.types, b.types + nargs);
    });
    char* types = loopTypes + typeCount;
    for (std::size_t i = 0; i < ufunc.loops; ++i) {
        const Loop& loop = first[i];
        loopFunctions[ufunc.firstLoop + i] = loop.kind == Kind::narrowed ? loop.entry->narrowedLoop : loop.entry->loop;
        loopDataPointers[ufunc.firstLoop + i] = &loopData[loop.entry - entries];
        std::copy(loop.types, loop.types + nargs, loopTypes + typeCount);
        typeCount += nargs;
    }
    describe(ufunc, summary, details, nargs);
    PyObject* result = PyUFunc_FromFuncAndDataAndSignature(loopFunctions + ufunc.firstLoop,
                                                           loopDataPointers + ufunc.firstLoop, types,
                                                           int(ufunc.loops), nin, 1, identity, ufunc.name, ufunc.doc,
                                                           0, signature);
    if (result) {
        auto* object = reinterpret_cast<PyUFuncObject*>(result);
        object->type_resolver = &resolveTypes;
        resolutions[&ufunc - made] = {object, reinterpret_cast<PyUFuncObject*>(numpy)};
    }
    return result;
}

// The shortest decimal that reads back as x.
void shortest(double x, char* text, std::size_t size)
{
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, size, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x)
            return;
    }
}

// A Math function's lines of help(): its summary, its accuracy and special values from
// math/functions.h, its notes, and what holds for every Math function.
void describeMath(std::string_view name, char* summary, std::size_t summarySize, char* details, std::size_t size)
{
    const MathText* text = mathTextOf(name);
    if (text)
        std::snprintf(summary, summarySize, "%s", text->summary);
    else
        std::snprintf(summary, summarySize, "%.*s of each element.", int(name.size()), name.data());
    details[0] = 0;
    const char* separator = "Accuracy: at most";
    double bound = -1.0;
    for (const AccuracyRange& range : accuracyRanges) {
        if (range.name != name || range.bound == 0.0)
            continue;
        if (range.bound == bound) {
            appendf(details, size, ", on %s", range.label);
        } else {
            appendf(details, size, "%s %g ulp on %s", separator, range.bound, range.label);
            separator = "; at most";
            bound = range.bound;
        }
    }
    appendf(details, size, "%s", bound < 0 ? "Accuracy:" : " (against the exact value, correctly rounded)");
    if (bound >= 0)
        appendf(details, size, ". %s", mathModes);
    separator = bound < 0 ? " measured on" : "; measured, not bounded, on";
    for (const AccuracyRange& range : accuracyRanges) {
        if (range.name == name && range.bound == 0.0) {
            appendf(details, size, "%s %s", separator, range.label);
            separator = ", on";
        }
    }
    appendf(details, size, ". Special values, the first that holds deciding:");
    for (const SpecialValue& special : specialValues) {
        if (special.name != name)
            continue;
        char threshold[32];
        shortest(special.threshold, threshold, sizeof(threshold));
        switch (special.when) {
        case When::above: appendf(details, size, " x > %s gives", threshold); break;
        case When::below: appendf(details, size, " x < %s gives", threshold); break;
        case When::signBit: appendf(details, size, " a negative number, -0.0 or -inf gives"); break;
        case When::zero: appendf(details, size, " a zero gives"); break;
        case When::infinite: appendf(details, size, " an infinity gives"); break;
        }
        switch (special.value) {
        case Value::nan: appendf(details, size, " NaN;"); break;
        case Value::plusInfinity: appendf(details, size, " +inf;"); break;
        case Value::minusInfinity: appendf(details, size, " -inf;"); break;
        case Value::plusZero: appendf(details, size, " +0.0;"); break;
        }
    }
    appendf(details, size, " a NaN gives a NaN. %s%s%s", text ? text->notes : "", text ? " " : "", mathBits);
}

bool addUfunc(PyObject* module, PyObject* ufunc, const char* name)
{
    if (!ufunc || PyModule_AddObject(module, name, ufunc) < 0) {
        Py_XDECREF(ufunc);
        return false;
    }
    return true;
}

// numpy's ufunc of that name, which lives as long as numpy (a new reference, never released), or
// nullptr for none.
PyObject* numpyUfunc(PyObject* numpy, const char* name)
{
    PyObject* ufunc = name ? PyObject_GetAttrString(numpy, name) : nullptr;
    if (ufunc && !PyObject_TypeCheck(ufunc, &PyUFunc_Type))
        Py_CLEAR(ufunc);
    PyErr_Clear();
    return ufunc;
}

bool makeUfuncs(PyObject* module)
{
    PyObject* numpy = PyImport_ImportModule("numpy");
    PyObject* exceptions = PyImport_ImportModule("numpy.core._exceptions");
    if (!exceptions) {
        PyErr_Clear();
        exceptions = PyImport_ImportModule("numpy._core._exceptions");
    }
    noLoopError = exceptions ? PyObject_GetAttrString(exceptions, "_UFuncNoLoopError") : nullptr;
    Py_XDECREF(exceptions);
    if (!numpy || !noLoopError) {
        Py_XDECREF(numpy);
        return false;
    }
    bool made = true;
    for (const CoreText& text : coreTexts) {
        made = made && addUfunc(module,
                                makeUfunc(text.operation, text.name, text.identity, text.signature,
                                          numpyUfunc(numpy, text.numpy), text.summary, text.details),
                                text.name);
    }
    for (const MathFunction& function : mathFunctions) {
        char summary[128], details[4096];
        describeMath(function.name, summary, sizeof(summary), details, sizeof(details));
        const auto row = std::find_if(std::begin(entries), std::end(entries),
                                      [&](const Entry& e) { return e.name == function.exportName; });
        const std::string_view operation = row->operation;
        made = made && addUfunc(module,
                                makeUfunc(operation, function.name.data(), PyUFunc_None, nullptr,
                                          numpyUfunc(numpy, function.name.data()), summary, details),
                                function.name.data());
    }
    Py_DECREF(numpy);
    return made;
}

PyObject* missingSymbol(const char* file, std::string_view name)
{
    char text[512];
    std::snprintf(text, sizeof(text), "zevra: %s does not export %.*s; it is not the zevra this binding is for", file,
                  int(name.size()), name.data());
    PyErr_SetString(PyExc_ImportError, text);
    return nullptr;
}

const char* fileOf(void* handle, const char* fallback)
{
    link_map* map = nullptr;
    return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0] ? map->l_name
                                                                                             : fallback;
}

// load(path): opens libzevra (a path, or a file name for the system's loader), finds every
// computational export in it, runs zevLibrary_Init and makes the ufuncs. Returns the file the
// loader mapped. OSError when the file cannot be loaded, ImportError when it lacks an export.
PyObject* load(PyObject* module, PyObject* argument)
{
    if (library) {
        PyErr_SetString(PyExc_RuntimeError, "zevra: the library is loaded already");
        return nullptr;
    }
    PyObject* path = nullptr;
    if (!PyUnicode_FSConverter(argument, &path))
        return nullptr;
    void* handle = dlopen(PyBytes_AS_STRING(path), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        PyErr_SetString(PyExc_OSError, dlerror());
        Py_DECREF(path);
        return nullptr;
    }
    PyObject* file = PyUnicode_DecodeFSDefault(fileOf(handle, PyBytes_AS_STRING(path)));
    if (!file) {
        Py_DECREF(path);
        dlclose(handle);
        return nullptr;
    }
    auto init = reinterpret_cast<decltype(&::zevLibrary_Init)>(dlsym(handle, "zevLibrary_Init"));
    bool found = init != nullptr;
    std::string_view missing = "zevLibrary_Init";
    for (std::size_t i = 0; found && i < exportCount; ++i) {
        addresses[i] = dlsym(handle, entries[i].name.data());
        found = addresses[i] != nullptr;
        missing = entries[i].name;
    }
    if (found) {
        const char* absent = findRandomFunctions(handle);
        found = absent == nullptr;
        missing = found ? missing : absent;
    }
    if (!found) {
        // Named as the caller named it: a library loaded already (libc, say) keeps the name it
        // was first loaded under.
        const char* given = PyBytes_AS_STRING(path);
        missingSymbol(std::strchr(given, '/') ? given : PyUnicode_AsUTF8(file), missing);
        Py_DECREF(path);
        Py_DECREF(file);
        dlclose(handle);
        return nullptr;
    }
    Py_DECREF(path);
    for (std::size_t i = 0; i < exportCount; ++i) {
        loopData[i].function = addresses[i];
        if (const Entry* scalar = scalarFormOf(entries[i]))
            loopData[i].scalarForm = addresses[scalar - entries];
    }
    // Once, before any ufunc exists: points each computational function at its implementation
    // for this processor.
    init();
    library = handle;
    if (!makeUfuncs(module) || !addGeneratorType(module)) {
        Py_DECREF(file);
        return nullptr;
    }
    return file;
}

// address(name): where the loaded library's export `name` is, for the functions the package
// calls through ctypes (the processor queries, the texts, the generator).
PyObject* address(PyObject*, PyObject* argument)
{
    const char* name = PyUnicode_AsUTF8(argument);
    if (!name)
        return nullptr;
    if (!library) {
        PyErr_SetString(PyExc_RuntimeError, "zevra: no library is loaded");
        return nullptr;
    }
    void* symbol = dlsym(library, name);
    if (!symbol)
        return missingSymbol(fileOf(library, "libzevra"), name);
    return PyLong_FromVoidPtr(symbol);
}

// loops(): {ufunc name: [(type codes, export name, kind, scalar form or None)]}, each ufunc's loops
// in numpy's order; the kind "own", "two's complement" or "float32 in float64".
PyObject* listLoops(PyObject*, PyObject*)
{
    PyObject* all = PyDict_New();
    for (std::size_t u = 0; all && u < madeCount; ++u) {
        const Made& ufunc = made[u];
        PyObject* list = PyList_New(0);
        for (std::size_t i = ufunc.firstLoop; list && i < ufunc.firstLoop + ufunc.loops; ++i) {
            const Loop& loop = loops[i];
            char codes[8];
            codesOf(loop, codes);
            const Entry* scalar = scalarFormOf(*loop.entry);
            PyObject* item = Py_BuildValue("(ss#sz#)", codes, loop.entry->name.data(),
                                           Py_ssize_t(loop.entry->name.size()), kindNames[int(loop.kind)],
                                           scalar ? scalar->name.data() : nullptr,
                                           Py_ssize_t(scalar ? scalar->name.size() : 0));
            if (!item || PyList_Append(list, item) < 0)
                Py_CLEAR(list);
            Py_XDECREF(item);
        }
        if (!list || PyDict_SetItemString(all, ufunc.name, list) < 0)
            Py_CLEAR(all);
        Py_XDECREF(list);
    }
    return all;
}

PyMethodDef methods[] = {
    {"load", load, METH_O, "load(path) -> the file loaded: opens libzevra and makes the ufuncs (once)."},
    {"address", address, METH_O, "address(name) -> the address of the loaded library's export name."},
    {"loops", listLoops, METH_NOARGS, "loops() -> {ufunc: [(type codes, zevra function, kind of loop, scalar form)]}."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT, "zevra._zevra", "zevra's functions as numpy ufuncs, over a libzevra.so loaded at run time.",
    -1, methods, nullptr, nullptr, nullptr, nullptr,
};

} // namespace
} // namespace zevra::python

PyMODINIT_FUNC PyInit__zevra()
{
    import_array();
    import_umath();
    PyObject* module = PyModule_Create(&zevra::python::definition);
    if (module && PyModule_AddStringConstant(module, "version", ZEVRA_VERSION) < 0)
        Py_CLEAR(module);
    return module;
}
