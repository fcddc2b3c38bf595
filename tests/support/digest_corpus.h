// SPDX-License-Identifier: BSD-3-Clause
// The digest corpus: a fixed set of calls of every computational export, and the digest of all
// their outputs. The same calls give the same digest on every build of the library that computes
// the same bits, whatever its system, compiler or processor: tests/data/digests.txt holds the
// digest of each export, which the Linux and the Windows build both check (digest_test.cpp,
// through the shared library), and which every row this machine runs gives too
// (digest_rows_test.cpp, through the dispatch tables).
//
// The calls: every length from 0 to 67 and lengths around the blocks of the kernels up to 4093,
// three placements of the arrays at each (offsets from a 64-byte boundary, in elements, that turn
// through every alignment class as the lengths go by), and at length 300 every offset of each
// array in turn. The inputs are pseudo-random, with special values among them, and are inputs
// whose results the library fixes for every row:
// - element-wise functions: random bit patterns of every finite binade and special values
//   (zeros, subnormals, the largest, infinities, quiet and signalling NaNs with payloads), never
//   a NaN in two operands of one operation (whose payload the result then carries is not fixed);
// - the reductions, whose tuned rows add in orders of their own (and the Bulldozer rows fused):
//   small multiples of a power of two, whose products and sums are all exact, so that every order
//   gives the same sum; and calls with one infinity or one NaN;
// - exp: no signalling NaN and not the overflow threshold itself, where the Nehalem and Sandy
//   Bridge rows answer otherwise; log: no negative number, -0, -infinity or NaN with the sign bit,
//   whose NaNs differ between the paths of the kernels; sin and tan: any.
// Only the Bulldozer rows of the Math functions, whose fused steps may change a last bit anywhere,
// give other digests.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/computational_exports.h"
#include "zevra.h"

namespace zevra::test::digest {

// FNV-1a, 64 bits.
struct Digest {
    uint64_t value = 0xcbf29ce484222325u;
    void add(const void* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            value ^= static_cast<const unsigned char*>(bytes)[i];
            value *= 0x100000001b3u;
        }
    }
};

// SplitMix64: the same numbers from the same seed on every system.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    double uniform(double low, double high) { return low + (high - low) * double(next() >> 11) * 0x1p-53; }
    int integer(int low, int high) { return low + int(next() % uint64_t(high - low + 1)); }
};

inline uint64_t seedOf(std::string_view name, std::size_t call)
{
    Digest digest;
    digest.add(name.data(), name.size());
    digest.add(&call, sizeof call);
    return digest.value;
}

enum class Kind { elementwise, multiplyAddScalar, reduction, exp, log, sin, tan };

// The kind of corpus an export gets, from its row of the export table.
inline Kind kindOf(ExportShape shape, std::string_view operation)
{
    if (shape == ExportShape::binaryReduction || shape == ExportShape::unaryReduction)
        return Kind::reduction;
    if (shape == ExportShape::scalarInPlace)
        return Kind::multiplyAddScalar;
    if (operation == "Exp")
        return Kind::exp;
    if (operation == "Log")
        return Kind::log;
    if (operation == "Sin")
        return Kind::sin;
    if (operation == "Tan")
        return Kind::tan;
    return Kind::elementwise;
}

template <class T>
using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;

// A floating-point value of any finite binade, subnormals included, with random sign and bits.
template <class T>
T anyFinite(Random& random)
{
    constexpr int mantissaBits = std::numeric_limits<T>::digits - 1;
    constexpr uint64_t exponents = sizeof(T) == 8 ? 2047 : 255; // 0 to exponents - 1 are finite
    const uint64_t bits = random.next();
    const uint64_t exponent = (bits >> 1) % exponents;
    const uint64_t mantissa = (bits >> 12) & ((uint64_t(1) << mantissaBits) - 1);
    const uint64_t sign = bits & 1;
    const uint64_t pattern = (sign << (sizeof(T) * 8 - 1)) | (exponent << mantissaBits) | mantissa;
    return std::bit_cast<T>(Bits<T>(pattern));
}

template <class T>
T fromBits(uint64_t bits)
{
    return std::bit_cast<T>(Bits<T>(bits));
}

// The special values of the element-wise inputs; those of the operand an operation's other NaN
// could meet hold no NaN.
template <class T>
std::vector<T> specials(bool withNaNs)
{
    using L = std::numeric_limits<T>;
    std::vector<T> values = {T(0), -T(0), L::infinity(), -L::infinity(), L::denorm_min(), -L::denorm_min(),
                             L::min(), L::max(), -L::max(), T(1), T(-1)};
    if (withNaNs) {
        const bool wide = sizeof(T) == 8;
        values.push_back(fromBits<T>(wide ? 0x7FF8000000000000u : 0x7FC00000u));
        values.push_back(fromBits<T>(wide ? 0xFFF8000000001234u : 0xFFC01234u));
        values.push_back(fromBits<T>(wide ? 0x7FF0000000000001u : 0x7F800001u)); // signalling
        values.push_back(fromBits<T>(wide ? 0x7FF4000000ABCDEFu : 0x7FA0CDEFu)); // signalling
    }
    return values;
}

// Element i of input `operand` of an element-wise function. Operand k carries special values at
// the elements i with i % 3 == (k + 1) % 3, so that no two operands of one element are special.
template <class T>
T elementwiseInput(Random& random, std::size_t operand, std::size_t i)
{
    if constexpr (std::is_integral_v<T>) {
        static constexpr T edges[] = {T(0), T(1), T(~T(0)), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
        return i % 7 == 3 ? edges[random.next() % std::size(edges)] : T(random.next());
    } else {
        if (i % 3 == (operand + 1) % 3) {
            static const std::vector<T> values = specials<T>(true);
            return values[random.next() % values.size()];
        }
        return anyFinite<T>(random);
    }
}

// The reductions' inputs: multiples of 1/4 up to 4 (float) or of 2^-6 up to 16 (double), whose
// products and sums over up to 4093 elements are exact.
template <class T>
T reductionInput(Random& random)
{
    return sizeof(T) == 8 ? T(random.integer(-1024, 1024)) * T(0x1p-6) : T(random.integer(-16, 16)) * T(0.25);
}

inline double mathInput(Kind kind, Random& random, std::size_t i)
{
    using L = std::numeric_limits<double>;
    const double anyDouble = anyFinite<double>(random);
    switch (kind) {
    case Kind::exp: {
        static const double values[] = {0.0, -0.0, L::infinity(), -L::infinity(), L::denorm_min(), -L::min(), L::max(),
                                        -L::max(), 709.7, 709.79, -708.4, -745.1, -745.2, 1.0,
                                        fromBits<double>(0x7FF8000000000000u), fromBits<double>(0xFFF800000000ABCDu)};
        if (i % 5 == 3)
            return values[random.next() % std::size(values)];
        return i % 5 == 1 ? anyDouble : random.uniform(-750.0, 712.0);
    }
    case Kind::log: {
        static const double values[] = {0.0, L::infinity(), L::denorm_min(), L::min(), L::max(), 1.0,
                                        1.0 + L::epsilon(), 1.0 - L::epsilon() / 2, 1.4142135623730951 * 0.5,
                                        fromBits<double>(0x7FF8000000000000u), fromBits<double>(0x7FF800000000ABCDu),
                                        fromBits<double>(0x7FF0000000000001u)};
        if (i % 5 == 3)
            return values[random.next() % std::size(values)];
        return i % 5 == 1 ? std::abs(anyDouble) : random.uniform(0.0, 4.0);
    }
    default: {
        static const double values[] = {0.0, -0.0, L::infinity(), -L::infinity(), L::denorm_min(), -L::min(),
                                        1.5707963267948966, -3.141592653589793, 1e22, -1e300, 1e6,
                                        fromBits<double>(0x7FF8000000000000u), fromBits<double>(0xFFF800000000ABCDu),
                                        fromBits<double>(0x7FF0000000000001u)};
        if (i % 5 == 3)
            return values[random.next() % std::size(values)];
        if (i % 5 == 1)
            return anyDouble;
        return i % 5 == 2 ? random.uniform(-1e6, 1e6) : random.uniform(-10.0, 10.0);
    }
    }
}

// Where the arrays of one call lie: offsets in elements from a 64-byte boundary.
struct Call {
    std::size_t length;
    std::size_t offsets[4]; // the inputs in order, then the output
};

// The calls of the corpus for arrays whose elements are `elementSize` bytes.
inline std::vector<Call> callsFor(std::size_t elementSize)
{
    const std::size_t classes = 64 / elementSize;
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 67; ++n)
        lengths.push_back(n);
    for (std::size_t n : {95, 96, 97, 127, 128, 129, 191, 255, 256, 257, 511, 512, 513, 1000, 1023, 1024, 1025, 4093})
        lengths.push_back(n);
    std::vector<Call> calls;
    for (std::size_t k = 0; k < lengths.size(); ++k)
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t s = 3 * k + j;
            calls.push_back({lengths[k], {s % classes, (3 * s + 1) % classes, (5 * s + 2) % classes, (7 * s + 3) % classes}});
        }
    for (std::size_t array = 0; array < 4; ++array)
        for (std::size_t offset = 0; offset < classes; ++offset) {
            Call call{300, {0, 0, 0, 0}};
            call.offsets[array] = offset;
            calls.push_back(call);
        }
    return calls;
}

// Storage for one array of the calls: 64-byte aligned, room for the longest call at any offset
// (up to 63 elements).
template <class T>
struct Array {
    std::vector<unsigned char> storage = std::vector<unsigned char>((4093 + 64) * sizeof(T) + 64);
    T* at(std::size_t offset)
    {
        const uintptr_t base = (reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t(63);
        return reinterpret_cast<T*>(base) + offset;
    }
};

template <class T>
void addArray(Digest& digest, const T* values, std::size_t length)
{
    if (length)
        digest.add(values, length * sizeof(T));
}

// The digest of one export's outputs over the corpus: for every call its status, then its
// output array (or scalar, or the array it updates in place).
template <class A, class R>
uint64_t digestOf(std::string_view name, Kind kind, zevStatus (*function)(const A*, R*, zevSize))
{
    Digest digest;
    Array<A> x;
    Array<R> result;
    const std::vector<Call> calls = callsFor(sizeof(A));
    for (std::size_t c = 0; c < calls.size(); ++c) {
        const Call& call = calls[c];
        Random random{seedOf(name, c)};
        A* in = x.at(call.offsets[0]);
        for (std::size_t i = 0; i < call.length; ++i) {
            if constexpr (std::is_same_v<A, double>)
                in[i] = kind == Kind::reduction ? reductionInput<A>(random)
                        : kind == Kind::elementwise ? elementwiseInput<A>(random, 0, i)
                                                    : A(mathInput(kind, random, i));
            else
                in[i] = kind == Kind::reduction ? reductionInput<A>(random) : elementwiseInput<A>(random, 0, i);
        }
        if constexpr (std::is_floating_point_v<A>) {
            if (kind == Kind::reduction && call.length == 100)
                in[37] = std::numeric_limits<A>::infinity();
            if (kind == Kind::reduction && call.length == 1000)
                in[511] = fromBits<A>(sizeof(A) == 8 ? 0x7FF8000000005678u : 0x7FC05678u);
        }
        R* out = kind == Kind::reduction ? result.at(0) : result.at(call.offsets[3]);
        const zevStatus status = function(in, out, call.length);
        digest.add(&status, sizeof status);
        addArray(digest, out, kind == Kind::reduction ? 1 : call.length);
    }
    return digest.value;
}

template <class A, class B, class R>
uint64_t digestOf(std::string_view name, Kind kind, zevStatus (*function)(const A*, const B*, R*, zevSize))
{
    Digest digest;
    Array<A> x;
    Array<B> y;
    Array<R> result;
    const std::vector<Call> calls = callsFor(sizeof(A));
    for (std::size_t c = 0; c < calls.size(); ++c) {
        const Call& call = calls[c];
        Random random{seedOf(name, c)};
        A* first = x.at(call.offsets[0]);
        // A MultiplyAdd of a scalar: y is the one multiplier, finite, and result is updated.
        B* second = kind == Kind::multiplyAddScalar ? y.at(0) : y.at(call.offsets[1]);
        R* out = kind == Kind::reduction ? result.at(0) : result.at(call.offsets[kind == Kind::multiplyAddScalar ? 1 : 3]);
        for (std::size_t i = 0; i < call.length; ++i) {
            if (kind == Kind::reduction) {
                first[i] = reductionInput<A>(random);
                second[i] = reductionInput<B>(random);
            } else if (kind == Kind::multiplyAddScalar) {
                first[i] = elementwiseInput<A>(random, 0, i);
                out[i] = elementwiseInput<R>(random, 1, i);
            } else {
                first[i] = elementwiseInput<A>(random, 0, i);
                second[i] = elementwiseInput<B>(random, 1, i);
            }
        }
        if constexpr (std::is_floating_point_v<B>) {
            if (kind == Kind::multiplyAddScalar)
                second[0] = B(random.uniform(-4.0, 4.0));
            if (kind == Kind::reduction && call.length == 100) {
                first[37] = std::numeric_limits<A>::infinity();
                second[37] = B(1);
            }
            if (kind == Kind::reduction && call.length == 1000)
                second[511] = fromBits<B>(sizeof(B) == 8 ? 0x7FF8000000005678u : 0x7FC05678u);
        }
        const zevStatus status = function(first, second, out, call.length);
        digest.add(&status, sizeof status);
        addArray(digest, out, kind == Kind::reduction ? 1 : call.length);
    }
    return digest.value;
}

template <class T>
uint64_t digestOf(std::string_view name, Kind, zevStatus (*function)(const T*, const T*, const T*, T*, zevSize))
{
    Digest digest;
    Array<T> x, y, z, result;
    const std::vector<Call> calls = callsFor(sizeof(T));
    for (std::size_t c = 0; c < calls.size(); ++c) {
        const Call& call = calls[c];
        Random random{seedOf(name, c)};
        T* inputs[3] = {x.at(call.offsets[0]), y.at(call.offsets[1]), z.at(call.offsets[2])};
        for (std::size_t i = 0; i < call.length; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                inputs[k][i] = elementwiseInput<T>(random, k, i);
        T* out = result.at(call.offsets[3]);
        const zevStatus status = function(inputs[0], inputs[1], inputs[2], out, call.length);
        digest.add(&status, sizeof status);
        addArray(digest, out, call.length);
    }
    return digest.value;
}

// The stored digests (tests/data/digests.txt): a line for each export, its name and its digest in
// hexadecimal; lines starting with # are comments.
inline std::map<std::string, uint64_t> storedDigests(const char* path)
{
    std::map<std::string, uint64_t> digests;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string name, hex;
        if (line.empty() || line[0] == '#' || !(fields >> name >> hex))
            continue;
        digests[name] = std::stoull(hex, nullptr, 16);
    }
    return digests;
}

} // namespace zevra::test::digest
