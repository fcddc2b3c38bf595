// SPDX-License-Identifier: BSD-3-Clause
// zevra-system-speed: the time of every element-wise and Math export through the library as a
// program links it (libzevra.so, zevra.dll), at 1 K, 64 K and 4 M elements, for comparing two
// builds of one commit on one machine: bench/compare_builds.py runs the Linux build's and the
// Windows build's (under Wine) in turn and gives their ratios.
//
//     zevra-system-speed [--seconds S]
//
// Prints one line per export and length: the export, the length and the median of seven
// measurements of the time of one call in nanoseconds, each measurement as many calls as last
// S / 7 seconds (0.1 s in all by default).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/computational_exports.h"
#include "zevra.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondsPerExport = 0.1;
constexpr std::size_t lengths[] = {1024, 65536, 4u << 20};
constexpr int measurements = 7;

// Four arrays of 4 M elements of 8 bytes at most, with values that keep every function on its
// ordinary path: floating-point values in [1, 2) (in [0.5, 4) for log), integers of every bit
// pattern. They lie in one block, 64-byte aligned and 320 bytes apart modulo a page, so that both
// builds place them alike, and no load of one array waits on a store to another at the same
// offset in a page.
constexpr std::size_t arrayBytes = (4u << 20) * 8;
std::vector<unsigned char> block(4 * (arrayBytes + 4096 + 320) + 64);

template <class T>
T* array(std::size_t k)
{
    const uintptr_t base = (reinterpret_cast<uintptr_t>(block.data()) + 63) & ~uintptr_t(63);
    return reinterpret_cast<T*>(base + k * (arrayBytes + 4096 + 320));
}

template <class T>
void fill(T* values, std::size_t count, uint64_t seed, bool logarithm)
{
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        if constexpr (std::is_floating_point_v<T>)
            values[i] = logarithm ? T(0.5 + 3.5 * double(seed >> 11) * 0x1p-53) : T(1 + double(seed >> 11) * 0x1p-53);
        else
            values[i] = T(seed >> 17);
    }
}

template <class Call>
double medianNanoseconds(Call call)
{
    // As many calls as one measurement's share of the time, found from one call.
    const Clock::time_point first = Clock::now();
    call();
    const double once = std::chrono::duration<double>(Clock::now() - first).count();
    const long calls = std::max(1L, long(secondsPerExport / measurements / std::max(once, 1e-9)));
    std::vector<double> times;
    for (int m = 0; m < measurements; ++m) {
        const Clock::time_point start = Clock::now();
        for (long c = 0; c < calls; ++c)
            call();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(calls));
    }
    std::sort(times.begin(), times.end());
    return times[measurements / 2];
}

template <class A, class R>
void timeExport(const char* name, zevStatus (*function)(const A*, R*, zevSize))
{
    const bool logarithm = std::string_view(name).starts_with("zevMath_Log");
    for (const std::size_t n : lengths) {
        fill(array<A>(0), n, 1, logarithm);
        std::printf("%s %zu %.1f\n", name, n, medianNanoseconds([&] { function(array<A>(0), array<R>(3), n); }));
    }
}

template <class A, class B, class R>
void timeExport(const char* name, zevStatus (*function)(const A*, const B*, R*, zevSize))
{
    for (const std::size_t n : lengths) {
        fill(array<A>(0), n, 1, false);
        fill(array<B>(1), n, 2, false);
        fill(array<R>(3), n, 3, false);
        std::printf("%s %zu %.1f\n", name, n,
                    medianNanoseconds([&] { function(array<A>(0), array<B>(1), array<R>(3), n); }));
    }
}

template <class T>
void timeExport(const char* name, zevStatus (*function)(const T*, const T*, const T*, T*, zevSize))
{
    for (const std::size_t n : lengths) {
        for (int k = 0; k < 3; ++k)
            fill(array<T>(k), n, 1 + k, false);
        std::printf("%s %zu %.1f\n", name, n, medianNanoseconds([&] {
                        function(array<T>(0), array<T>(1), array<T>(2), array<T>(3), n);
                    }));
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            secondsPerExport = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zevra-system-speed [--seconds S]\n");
            return 2;
        }
    }
    if (zevLibrary_Init() != zevStatusOk)
        return 1;
    // Half a second of calls before anything is measured, so that the first export's times are
    // not those of a process that has just started (the processor's clock, the system's work).
    {
        fill(array<zev64f>(0), 65536, 1, false);
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(500))
            zevMath_Exp_V64f_V64f(array<zev64f>(0), array<zev64f>(3), 65536);
    }
    // The element-wise and Math exports: all but the reductions.
#define ZEVRA_TIME(name, family, operation, shape, ...)                                          \
    if (zevra::ExportShape::shape != zevra::ExportShape::binaryReduction &&                     \
        zevra::ExportShape::shape != zevra::ExportShape::unaryReduction)                        \
        timeExport(#name, &::name);
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_TIME)
#undef ZEVRA_TIME
    return 0;
}
