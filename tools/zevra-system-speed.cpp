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

#include "library/computational_exports.h"
#include "zevra.h"

namespace {

using Clock = std::chrono::steady_clock;
double secondsPerExport = 0.1;
constexpr std::size_t lengths[] = {1024, 65536, 4u << 20};
constexpr int measurements = 7;

// Arrays of 4 M elements of 8 bytes at most, 64-byte aligned, with values that keep every
// function on its ordinary path: floating-point values in [1, 2) (in [0.5, 4) for log), integers of
// every bit pattern.
struct Array {
    std::vector<unsigned char> storage = std::vector<unsigned char>((4u << 20) * 8 + 64);
    template <class T>
    T* as()
    {
        return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t(63));
    }
};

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

Array arrays[4];

template <class A, class R>
void timeExport(const char* name, zevStatus (*function)(const A*, R*, zevSize))
{
    const bool logarithm = std::string_view(name).starts_with("zevMath_Log");
    for (const std::size_t n : lengths) {
        fill(arrays[0].as<A>(), n, 1, logarithm);
        std::printf("%s %zu %.1f\n", name, n, medianNanoseconds([&] { function(arrays[0].as<A>(), arrays[3].as<R>(), n); }));
    }
}

template <class A, class B, class R>
void timeExport(const char* name, zevStatus (*function)(const A*, const B*, R*, zevSize))
{
    for (const std::size_t n : lengths) {
        fill(arrays[0].as<A>(), n, 1, false);
        fill(arrays[1].as<B>(), n, 2, false);
        fill(arrays[3].as<R>(), n, 3, false);
        std::printf("%s %zu %.1f\n", name, n,
                    medianNanoseconds([&] { function(arrays[0].as<A>(), arrays[1].as<B>(), arrays[3].as<R>(), n); }));
    }
}

template <class T>
void timeExport(const char* name, zevStatus (*function)(const T*, const T*, const T*, T*, zevSize))
{
    for (const std::size_t n : lengths) {
        for (int k = 0; k < 3; ++k)
            fill(arrays[k].as<T>(), n, 1 + k, false);
        std::printf("%s %zu %.1f\n", name, n, medianNanoseconds([&] {
                        function(arrays[0].as<T>(), arrays[1].as<T>(), arrays[2].as<T>(), arrays[3].as<T>(), n);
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
    // The element-wise and Math exports: all but the reductions.
#define ZEVRA_TIME(name, ...)                                                                   \
    if (!std::string_view(#name).starts_with("zevCore_DotProduct") &&                            \
        !std::string_view(#name).starts_with("zevCore_SumSquares"))                              \
        timeExport(#name, &::name);
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_TIME)
#undef ZEVRA_TIME
    return 0;
}
