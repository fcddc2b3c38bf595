// SPDX-License-Identifier: BSD-3-Clause
#include "measure/peers.h"

#include <dlfcn.h>

#include <cmath>

#include "measure/this_machine.h"

namespace zevra::measure {
namespace {

// Finds the outside implementations that zevra's rows are timed against and hands them out as
// callable entries. Vector functions and OpenBLAS are reached through one cache of library
// handles, then looked up by symbol name; glibc's scalar functions are linked directly and wrapped
// in a loop. Whatever a lookup cannot find is left out of the result and recorded in one shared
// list of notes. That list fills as peers are asked for, so it is complete for a run only after
// mathPeersOf and the OpenBLAS query have been called.
std::vector<std::string>& notes()
{
    static std::vector<std::string> found;
    return found;
}

// Keeps the first occurrence of a text and its position, so the list stays in the order found.
// Repeats do happen: the Sandy Bridge and Bulldozer rows of the peer table build the same symbols,
// and a machine with AVX would otherwise report each missing one twice.
void note(const std::string& text)
{
    for (const std::string& known : notes())
        if (known == text)
            return;
    notes().push_back(text);
}

// The files are tried in order, the versioned name before the plain one. The address of the object
// is its key in handleOf, so pass these constants themselves and not copies.
struct Library {
    const char* name;
    const char* files[2];
    const char* leftOut; // what is left out without it
};
const Library libmvec{"glibc's libmvec", {"libmvec.so.1", "libmvec.so"}, "its rows are left out"};
const Library sleef{"SLEEF (Debian's libsleef-dev)", {"libsleef.so.3", "libsleef.so"}, "its rows are left out"};
const Library openblasLibrary{"OpenBLAS (Debian's libopenblas-dev)", {"libopenblas.so.0", "libopenblas.so"}, "the reductions are left out"};

// Opened the first time, and kept open: null where it is not found.
void* handleOf(const Library& library)
{
    struct Opened {
        const Library* library;
        void* handle;
    };
    // Failures are remembered too: a null handle is stored like any other, so an absent library is
    // searched for and noted once. No handle is closed here, which keeps the function pointers
    // taken from it valid for the rest of the run.
    static std::vector<Opened> opened;
    for (const Opened& known : opened)
        if (known.library == &library)
            return known.handle;
    void* handle = nullptr;
    // Stops opening after the first success. RTLD_NOW resolves the library's symbols here and not
    // at a first call inside a timed loop; RTLD_LOCAL keeps them out of the program's global
    // scope, so they are reached through the handle.
    for (const char* file : library.files)
        if (!handle)
            handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        note(std::string(library.name) + " was not found: " + library.leftOut + ".");
    opened.push_back({&library, handle});
    return handle;
}

// A vector function of a library, named prefix + the function's name + suffix, which the rows of
// the generation meet where this machine runs its instruction set.
struct VectorPeer {
    const Generation* generation;
    const char* name;
    const Library* library;
    const char* prefix;
    const char* suffix;
    // Has to have the register width of the named function, because the walk casts the untyped
    // pointer to a function of its own vector type: a function of four doubles needs walk256, one
    // of eight walk512.
    VectorWalk* walk;
    // One of the names thisMachineRuns knows; it answers false for any other, which would drop the
    // row without a note.
    const char* instructionSet;
};
const VectorPeer vectorPeers[] = {
    {&generations::nehalem, "libmvec SSE4", &libmvec, "_ZGVbN2v_", "", walk128, "sse4.1"},
    {&generations::nehalem, "SLEEF SSE4", &sleef, "Sleef_", "d2_u10sse4", walk128, "sse4.1"},
    {&generations::sandybridge, "libmvec AVX", &libmvec, "_ZGVcN4v_", "", walk256, "avx"},
    {&generations::sandybridge, "SLEEF AVX", &sleef, "Sleef_", "d4_u10avx", walk256, "avx"},
    // A Bulldozer has AVX but not AVX2.
    {&generations::bulldozer, "libmvec AVX", &libmvec, "_ZGVcN4v_", "", walk256, "avx"},
    {&generations::bulldozer, "SLEEF AVX", &sleef, "Sleef_", "d4_u10avx", walk256, "avx"},
    // libmvec's AVX2 functions use FMA3 as well.
    {&generations::avx2, "libmvec AVX2", &libmvec, "_ZGVdN4v_", "", walk256, "fma"},
    {&generations::avx2, "SLEEF AVX2", &sleef, "Sleef_", "d4_u10avx2", walk256, "avx2"},
    // The AVX-512 rows meet libmvec's AVX-512 functions, and its AVX2 ones, which compilers call
    // where they keep to 256-bit vectors on these processors too.
    {&generations::avx512, "libmvec AVX-512", &libmvec, "_ZGVeN8v_", "", walk512, "avx512"},
    {&generations::avx512, "libmvec AVX2", &libmvec, "_ZGVdN4v_", "", walk256, "fma"},
    {&generations::avx512, "SLEEF AVX-512", &sleef, "Sleef_", "d8_u10avx512f", walk512, "avx512"},
};

// The function is a template argument, so each one gets a loop of its own with the signature of a
// zevra export, and a single table can hold them all.
template <double (*function)(double)>
[[gnu::noinline]] zevStatus glibcLoop(const zev64f* x, zev64f* result, zevSize n)
{
    for (zevSize i = 0; i < n; ++i)
        result[i] = function(x[i]);
    return zevStatusOk;
}

// The wrapper gives each overloaded std function one plain double(double) address that can serve
// as a template argument; the double parameter selects the overload.
#define ZEVRA_GLIBC(exportName, name, ...) \
    double glibc_##name(double x) { return std::name(x); }
ZEVRA_MATH_FUNCTIONS(ZEVRA_GLIBC)
#undef ZEVRA_GLIBC

// OpenBLAS's functions, once it is loaded.
struct OpenBlas {
    float (*sdot)(int, const float*, int, const float*, int) = nullptr;
    double (*ddot)(int, const double*, int, const double*, int) = nullptr;
    std::string coreName;
};

// The initialiser runs once, at the first call, and its outcome is kept even when it fails. The
// result is all or nothing: either both dot products and the core name are set, or the pointers
// are null and the name is empty.
const OpenBlas& openblasLoaded()
{
    static const OpenBlas loaded = [] {
        OpenBlas blas;
        void* const handle = handleOf(openblasLibrary);
        if (!handle)
            return blas;
        const auto setThreads = reinterpret_cast<void (*)(int)>(dlsym(handle, "openblas_set_num_threads"));
        const auto coreName = reinterpret_cast<char* (*)()>(dlsym(handle, "openblas_get_corename"));
        blas.sdot = reinterpret_cast<decltype(blas.sdot)>(dlsym(handle, "cblas_sdot"));
        blas.ddot = reinterpret_cast<decltype(blas.ddot)>(dlsym(handle, "cblas_ddot"));
        // Checked before any of the pointers is called. Returning a fresh OpenBlas drops a
        // half-filled one, so a non-empty core name implies that both dot products are there.
        if (!setThreads || !coreName || !blas.sdot || !blas.ddot) {
            note(std::string(openblasLibrary.name) + " lacks cblas_sdot, cblas_ddot or its own functions: the reductions are left out.");
            return OpenBlas{};
        }
        // Done inside the initialiser, so it precedes every dot product: dot() reaches the
        // functions through openblasLoaded().
        setThreads(1);
        blas.coreName = coreName();
        return blas;
    }();
    return loaded;
}

// Needs OpenBLAS to have been found, since the pointers are called unchecked: ask
// openblasCoreName() first and go on only if it is not empty. The length is passed as an int, so n
// must fit in one.
template <class T>
T dot(const T* x, const T* y, zevSize n)
{
    // Decided at compile time. The branch not taken is discarded, which is what lets both calls
    // stand in one template although double pointers would not convert to sdot's parameters. The
    // strides of 1 mean contiguous arrays.
    if constexpr (sizeof(T) == sizeof(float))
        return openblasLoaded().sdot(int(n), x, 1, y, 1);
    else
        return openblasLoaded().ddot(int(n), x, 1, y, 1);
}

} // namespace

std::vector<MathPeer> mathPeersOf(const MathExport& function)
{
    std::vector<MathPeer> found;
    for (const VectorPeer& peer : vectorPeers) {
        // Comes before the library is opened, so a peer this machine cannot run neither loads
        // anything nor leaves a note.
        if (!thisMachineRuns(peer.instructionSet))
            continue;
        void* const handle = handleOf(*peer.library);
        if (!handle)
            continue;
        // For exp, the AVX2 entries give "_ZGVdN4v_exp" for libmvec and "Sleef_expd4_u10avx2" for
        // SLEEF.
        const std::string symbol = std::string(peer.prefix) + function.name + peer.suffix;
        if (const void* vector = dlsym(handle, symbol.c_str()))
            found.push_back({peer.name, peer.generation, peer.walk, vector});
        else
            note(std::string(peer.library->name) + " has no " + symbol + ": left out.");
    }
    return found;
}

// The table is built from the same macro list as the wrappers and indexed by the enumerator's
// value, so Function must number its enumerators from 0 in the order of ZEVRA_MATH_FUNCTIONS.
// There is no range check.
MathFunction* glibcLoopOf(Function function)
{
#define ZEVRA_GLIBC(exportName, name, ...) glibcLoop<glibc_##name>,
    MathFunction* const loops[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_GLIBC)};
#undef ZEVRA_GLIBC
    return loops[static_cast<std::size_t>(function)];
}

// Loads the library on first use. Empty also where it was found but lacks one of the four
// functions needed.
std::string openblasCoreName() { return openblasLoaded().coreName; }

namespace openblas {

zevStatus zevCore_DotProduct_V32fV32f_S32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize n)
{
    *result = dot(x, y, n);
    return zevStatusOk;
}
zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize n)
{
    *result = dot(x, y, n);
    return zevStatusOk;
}
// Passes x as both operands: {1, 2, 3} gives 1 + 4 + 9 = 14.
zevStatus zevCore_SumSquares_V32f_S32f(const zev32f* x, zev32f* result, zevSize n)
{
    *result = dot(x, x, n);
    return zevStatusOk;
}
zevStatus zevCore_SumSquares_V64f_S64f(const zev64f* x, zev64f* result, zevSize n)
{
    *result = dot(x, x, n);
    return zevStatusOk;
}

} // namespace openblas

// A reference to the live list, not a snapshot: later lookups may append to it, so do not ask for
// peers while iterating over it.
const std::vector<std::string>& peerNotes() { return notes(); }

} // namespace zevra::measure
