// SPDX-License-Identifier: BSD-3-Clause
// The inner loops of zevra's ufuncs. numpy hands a loop n elements of each operand, each with
// its own step in bytes, and leaves them where they are unless it has to cast them; the zevra
// functions take contiguous arrays. Operands that are contiguous and element aligned go to the
// function as they are; the others are gathered into blocks, and a strided result is scattered
// from one. An element's result depends on its inputs alone, never on its position, so blocks
// give the bits of one call over the whole array.
//
// No loop touches Python: numpy runs them without the GIL.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

#include "zevra.h"

namespace zevra::python {

// 512 elements: the blocks of a three-input call on doubles fill 16 KB, within any level-1 cache,
// and one call per block costs nothing next to 512 elements of work.
inline constexpr npy_intp blockLength = 512;

// The elementary functions do the elements after their last whole block of vectors (up to 47 of
// them) one at a time, several times slower: they get blocks of 8192 elements (as numpy's own
// buffers), taken from the heap, so that those tails are rare.
inline constexpr npy_intp longBlockLength = 8192;

// What a loop needs besides its operands: the zevra function, and for a three-input function the
// form that takes its second input as one scalar and works in place on the third (nullptr when
// there is none).
struct LoopData {
    void* function;
    void* scalarForm;
};

template <typename T>
bool direct(const char* data, npy_intp step)
{
    return step == npy_intp(sizeof(T)) && reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0;
}

template <typename T>
T load(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <typename T>
void gather(T* to, const char* from, npy_intp step, npy_intp n)
{
    npy_intp i = 0;
    if constexpr (sizeof(T) == 8) {
        // Two elements to a 16-byte store: moves of bits, whatever the type.
        for (; i + 2 <= n; i += 2) {
            __m128d pair = _mm_loadl_pd(_mm_setzero_pd(), reinterpret_cast<const double*>(from + i * step));
            pair = _mm_loadh_pd(pair, reinterpret_cast<const double*>(from + (i + 1) * step));
            _mm_storeu_pd(reinterpret_cast<double*>(to + i), pair);
        }
    }
    for (; i < n; ++i)
        std::memcpy(to + i, from + i * step, sizeof(T));
}

template <typename T>
void scatter(char* to, npy_intp step, const T* from, npy_intp n)
{
    for (npy_intp i = 0; i < n; ++i)
        std::memcpy(to + i * step, from + i, sizeof(T));
}

// Whether an input shares bytes with the output without being the very same elements. numpy's
// reduce and accumulate hand a loop such operands (the accumulator as input and output with step
// 0, or the output one element behind): there each result is an input of a later element, so
// the elements must be done one at a time, in order. Everywhere else numpy has copied an input
// that overlaps the output.
inline bool feedsLaterElements(const char* in, npy_intp inStep, std::size_t inSize, const char* out, npy_intp outStep,
                               std::size_t outSize, npy_intp n)
{
    if (n <= 1 || (in == out && inStep == outStep && inSize == outSize && outStep != 0))
        return false;
    auto low = [n](const char* data, npy_intp step) { return step < 0 ? data + (n - 1) * step : data; };
    auto high = [n](const char* data, npy_intp step, std::size_t size) {
        return (step < 0 ? data : data + (n - 1) * step) + size;
    };
    return low(in, inStep) < high(out, outStep, outSize) && low(out, outStep) < high(in, inStep, inSize);
}

// The function's argument lists, from its declaration in zevra.h: N input vectors of one type
// and one output vector.
template <typename F>
struct Shape;

template <typename X, typename R>
struct Shape<zevStatus (*)(const X*, R*, zevSize)> {
    static constexpr int inputs = 1;
    using Input = X;
    using Output = R;
    static void call(void* f, const X* const* x, R* result, npy_intp n)
    {
        reinterpret_cast<zevStatus (*)(const X*, R*, zevSize)>(f)(x[0], result, zevSize(n));
    }
};

template <typename X, typename R>
struct Shape<zevStatus (*)(const X*, const X*, R*, zevSize)> {
    static constexpr int inputs = 2;
    using Input = X;
    using Output = R;
    static void call(void* f, const X* const* x, R* result, npy_intp n)
    {
        reinterpret_cast<zevStatus (*)(const X*, const X*, R*, zevSize)>(f)(x[0], x[1], result, zevSize(n));
    }
};

template <typename X>
struct Shape<zevStatus (*)(const X*, const X*, const X*, X*, zevSize)> {
    static constexpr int inputs = 3;
    using Input = X;
    using Output = X;
    static void call(void* f, const X* const* x, X* result, npy_intp n)
    {
        reinterpret_cast<zevStatus (*)(const X*, const X*, const X*, X*, zevSize)>(f)(x[0], x[1], x[2], result,
                                                                                       zevSize(n));
    }
};

// The elements one at a time, each read before its result is stored.
template <typename S>
void oneByOne(void* f, char* const* args, npy_intp n, const npy_intp* steps)
{
    using X = typename S::Input;
    using R = typename S::Output;
    constexpr int N = S::inputs;
    for (npy_intp i = 0; i < n; ++i) {
        X values[N];
        const X* x[N];
        for (int k = 0; k < N; ++k) {
            values[k] = load<X>(args[k] + i * steps[k]);
            x[k] = values + k;
        }
        R result;
        S::call(f, x, &result, 1);
        std::memcpy(args[N] + i * steps[N], &result, sizeof(R));
    }
}

// Blocks of the inputs that are not direct, in the buffers given (N inputs' and the results', each
// of length elements); a broadcast input (step 0) is spread over its block once.
template <typename S>
void inBlocks(void* f, char* const* args, npy_intp n, const npy_intp* steps, typename S::Input* const* blocks,
              typename S::Output* results, npy_intp length)
{
    using X = typename S::Input;
    using R = typename S::Output;
    constexpr int N = S::inputs;
    for (int k = 0; k < N; ++k) {
        if (steps[k] == 0)
            std::fill(blocks[k], blocks[k] + std::min(n, length), load<X>(args[k]));
    }
    for (npy_intp done = 0; done < n; done += length) {
        const npy_intp m = std::min(length, n - done);
        const X* x[N];
        for (int k = 0; k < N; ++k) {
            const char* data = args[k] + done * steps[k];
            if (direct<X>(data, steps[k])) {
                x[k] = reinterpret_cast<const X*>(data);
            } else {
                if (steps[k] != 0)
                    gather(blocks[k], data, steps[k], m);
                x[k] = blocks[k];
            }
        }
        char* out = args[N] + done * steps[N];
        if (direct<R>(out, steps[N])) {
            S::call(f, x, reinterpret_cast<R*>(out), m);
        } else {
            S::call(f, x, results, m);
            scatter(out, steps[N], results, m);
        }
    }
}

template <typename S>
void inStackBlocks(void* f, char* const* args, npy_intp n, const npy_intp* steps)
{
    alignas(64) typename S::Input blocks[S::inputs][blockLength];
    alignas(64) typename S::Output results[blockLength];
    typename S::Input* pointers[S::inputs];
    for (int k = 0; k < S::inputs; ++k)
        pointers[k] = blocks[k];
    inBlocks<S>(f, args, n, steps, pointers, results, blockLength);
}

// Long blocks from the heap where the elements are more than a stack block holds (and the stack's
// blocks if the heap has nothing to give).
template <typename S>
void inLongBlocks(void* f, char* const* args, npy_intp n, const npy_intp* steps)
{
    using X = typename S::Input;
    using R = typename S::Output;
    static_assert(sizeof(X) == sizeof(R) && alignof(X) == alignof(R), "one kind of block for inputs and results");
    const npy_intp length = std::min(n, longBlockLength);
    void* heap = n > blockLength ? std::malloc(std::size_t(S::inputs + 1) * std::size_t(length) * sizeof(X)) : nullptr;
    if (!heap) {
        inStackBlocks<S>(f, args, n, steps);
        return;
    }
    X* pointers[S::inputs];
    for (int k = 0; k < S::inputs; ++k)
        pointers[k] = static_cast<X*>(heap) + k * length;
    inBlocks<S>(f, args, n, steps, pointers, reinterpret_cast<R*>(static_cast<X*>(heap) + S::inputs * length), length);
    std::free(heap);
}

template <typename S>
bool needsOneByOne(char* const* args, npy_intp n, const npy_intp* steps)
{
    constexpr int N = S::inputs;
    for (int k = 0; k < N; ++k) {
        if (feedsLaterElements(args[k], steps[k], sizeof(typename S::Input), args[N], steps[N],
                               sizeof(typename S::Output), n))
            return true;
    }
    return false;
}

template <typename S>
bool allDirect(char* const* args, const npy_intp* steps)
{
    constexpr int N = S::inputs;
    for (int k = 0; k < N; ++k) {
        if (!direct<typename S::Input>(args[k], steps[k]))
            return false;
    }
    return direct<typename S::Output>(args[N], steps[N]);
}

template <typename S, bool longBlocks = false>
void walk(void* f, char* const* args, npy_intp n, const npy_intp* steps)
{
    if (n <= 0)
        return;
    if (needsOneByOne<S>(args, n, steps)) {
        oneByOne<S>(f, args, n, steps);
    } else if (allDirect<S>(args, steps)) {
        const typename S::Input* x[S::inputs];
        for (int k = 0; k < S::inputs; ++k)
            x[k] = reinterpret_cast<const typename S::Input*>(args[k]);
        S::call(f, x, reinterpret_cast<typename S::Output*>(args[S::inputs]), n);
    } else if constexpr (longBlocks) {
        inLongBlocks<S>(f, args, n, steps);
    } else {
        inStackBlocks<S>(f, args, n, steps);
    }
}

// x * s + z with one scalar s, through the form that reads s once and adds into z in place: the
// result is made in the output where it can receive z first (the output itself, or apart from x),
// else in a block on the stack.
template <typename X>
void scalarInPlace(void* scalarForm, char* const* args, npy_intp n, const npy_intp* steps)
{
    auto f = reinterpret_cast<zevStatus (*)(const X*, const X*, X*, zevSize)>(scalarForm);
    const X s = load<X>(args[1]);
    alignas(64) X xs[blockLength];
    alignas(64) X zs[blockLength];
    for (npy_intp done = 0; done < n; done += blockLength) {
        const npy_intp m = std::min(blockLength, n - done);
        const char* x = args[0] + done * steps[0];
        const char* z = args[2] + done * steps[2];
        char* out = args[3] + done * steps[3];
        const X* xBlock = reinterpret_cast<const X*>(x);
        if (!direct<X>(x, steps[0])) {
            gather(xs, x, steps[0], m);
            xBlock = xs;
        }
        const bool outDirect = direct<X>(out, steps[3]);
        if (outDirect && z == out && steps[2] == steps[3]) {
            f(xBlock, &s, reinterpret_cast<X*>(out), zevSize(m));
        } else if (outDirect && !(xBlock != xs && x == out)) {
            if (steps[2] == npy_intp(sizeof(X)))
                std::memcpy(out, z, std::size_t(m) * sizeof(X));
            else
                gather(reinterpret_cast<X*>(out), z, steps[2], m);
            f(xBlock, &s, reinterpret_cast<X*>(out), zevSize(m));
        } else {
            gather(zs, z, steps[2], m);
            f(xBlock, &s, zs, zevSize(m));
            scatter(out, steps[3], zs, m);
        }
    }
}

template <typename F>
void elementwiseLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    using S = Shape<F>;
    const LoopData& loop = *static_cast<const LoopData*>(data);
    const npy_intp n = dimensions[0];
    if constexpr (S::inputs == 3) {
        if (loop.scalarForm && steps[1] == 0 && n > 1 && !needsOneByOne<S>(args, n, steps)) {
            scalarInPlace<typename S::Input>(loop.scalarForm, args, n, steps);
            return;
        }
    }
    walk<S>(loop.function, args, n, steps);
}

// The elementary functions' floating-point status flags carry no meaning (an infinite or NaN
// argument may raise "invalid" on the way to the specified result), so a call leaves the flags
// as it found them, and numpy warns of nothing.
template <typename F>
void mathLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    constexpr unsigned flags = 0x3F;
    const unsigned before = _mm_getcsr();
    walk<Shape<F>, true>(static_cast<const LoopData*>(data)->function, args, dimensions[0], steps);
    _mm_setcsr((_mm_getcsr() & ~flags) | (before & flags));
}

// A Math function of doubles on float32 elements: each widened to double (exactly), the double
// function's result rounded once to float32, in blocks on the stack. The flags as mathLoop leaves
// them: overflow to infinity in the rounding included.
template <typename F>
void narrowedMathLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    static_assert(Shape<F>::inputs == 1, "a function of one array");
    constexpr unsigned flags = 0x3F;
    constexpr npy_intp length = 2048;
    const unsigned before = _mm_getcsr();
    void* f = static_cast<const LoopData*>(data)->function;
    alignas(64) double wide[length];
    const double* x[1] = {wide};
    for (npy_intp done = 0; done < dimensions[0]; done += length) {
        const npy_intp m = std::min(length, dimensions[0] - done);
        const char* in = args[0] + done * steps[0];
        for (npy_intp i = 0; i < m; ++i)
            wide[i] = double(load<float>(in + i * steps[0]));
        Shape<F>::call(f, x, wide, m); // in place: the output is the very same array as the input
        char* out = args[1] + done * steps[1];
        for (npy_intp i = 0; i < m; ++i) {
            const float narrow = float(wide[i]);
            std::memcpy(out + i * steps[1], &narrow, sizeof(narrow));
        }
    }
    _mm_setcsr((_mm_getcsr() & ~flags) | (before & flags));
}

// The reductions as generalized ufuncs: (n),(n)->() and (n)->(). A row that is contiguous and
// element aligned goes to the function where it lies; any other is copied first, to a 64-byte
// boundary. The buffer for the copies is on the stack for rows up to a few thousand elements and
// taken from the heap beyond.
template <typename F>
void reductionLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void* data)
{
    using S = Shape<F>;
    using X = typename S::Input;
    constexpr int N = S::inputs;
    void* f = static_cast<const LoopData*>(data)->function;
    const npy_intp rows = dimensions[0], n = dimensions[1];
    const npy_intp* rowSteps = steps;          // per input, then the output
    const npy_intp* elementSteps = steps + N + 1; // per input, along the row
    bool copies = false;
    for (int k = 0; k < N; ++k)
        copies = copies || elementSteps[k] != npy_intp(sizeof(X)) || rowSteps[k] % npy_intp(alignof(X)) != 0 ||
                 reinterpret_cast<std::uintptr_t>(args[k]) % alignof(X) != 0;
    constexpr npy_intp stackLength = 2048;
    alignas(64) X stack[N][stackLength];
    X* buffers[N];
    void* heap = nullptr;
    if (copies && n > stackLength) {
        constexpr npy_intp perLine = 64 / sizeof(X);
        const npy_intp spacing = (n + perLine - 1) / perLine * perLine; // every copy at a 64-byte boundary
        heap = PyMem_RawMalloc(std::size_t(N * spacing) * sizeof(X) + 64);
        if (!heap) {
            PyGILState_STATE state = PyGILState_Ensure();
            PyErr_NoMemory();
            PyGILState_Release(state);
            return;
        }
        char* aligned = static_cast<char*>(heap) + (64 - reinterpret_cast<std::uintptr_t>(heap) % 64) % 64;
        for (int k = 0; k < N; ++k)
            buffers[k] = reinterpret_cast<X*>(aligned) + k * spacing;
    } else {
        for (int k = 0; k < N; ++k)
            buffers[k] = stack[k];
    }
    for (npy_intp row = 0; row < rows; ++row) {
        const X* x[N];
        for (int k = 0; k < N; ++k) {
            const char* start = args[k] + row * rowSteps[k];
            if (direct<X>(start, elementSteps[k])) {
                x[k] = reinterpret_cast<const X*>(start);
            } else {
                gather(buffers[k], start, elementSteps[k], n);
                x[k] = buffers[k];
            }
        }
        typename S::Output result;
        S::call(f, x, &result, n);
        std::memcpy(args[N] + row * rowSteps[N], &result, sizeof(result));
    }
    PyMem_RawFree(heap);
}

} // namespace zevra::python
