// SPDX-License-Identifier: BSD-3-Clause
// Every export of libzevra.so, called the way any program calls it (linked against the shared
// library, or with ZEVRA_LINKED_STATICALLY against libzevra.a; the computational ones through
// their entry points), while this program stands in for
// malloc, calloc, realloc, free, mmap and pthread_create: none of them may be called while an
// export runs, whether by the library itself or by a libc function on its behalf.
//
// The stand-ins are the process's own definitions of those functions, so the dynamic linker
// binds every other object's calls to them, libc's internal calls to malloc included. Each notes
// the export running (one at a time, this program has no other thread) and whether its caller
// lies inside libzevra.so's mapping. Before the exports, the program makes sure it really sees
// such calls: the stand-ins must be what the dynamic linker finds, and strdup's call to malloc
// must be noticed.
//
// Prints what went wrong and exits 1; with --names, prints the name of every export it called.
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/computational_exports.h"
#include "tests/support/computational_arguments.h"
#include "zevra.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

const char* volatile running = nullptr; // the export being called, null between calls
uintptr_t libraryStart = 0, libraryEnd = 0;

struct Intrusion {
    const char* function;
    bool calledByLibrary; // the return address lies in libzevra.so, not in libc on its behalf
};
Intrusion intrusions[256];
int intrusionCount = 0;

// Called by every stand-in: nothing here allocates or calls out.
void notice(const char* function, void* caller)
{
    if (!running)
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(caller);
    if (intrusionCount < int(sizeof intrusions / sizeof intrusions[0]))
        intrusions[intrusionCount] = {function, address >= libraryStart && address < libraryEnd};
    ++intrusionCount;
}

} // namespace

extern "C" {

void* malloc(size_t size) noexcept
{
    notice("malloc", __builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    notice("calloc", __builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) noexcept
{
    notice("realloc", __builtin_return_address(0));
    return __libc_realloc(pointer, size);
}

void free(void* pointer) noexcept
{
    notice("free", __builtin_return_address(0));
    __libc_free(pointer);
}

// The system call itself: going through libc's mmap would find this definition again.
void* mmap(void* address, size_t length, int protection, int flags, int descriptor, off_t offset) noexcept
{
    notice("mmap", __builtin_return_address(0));
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, descriptor, offset));
}

void* mmap64(void* address, size_t length, int protection, int flags, int descriptor, off64_t offset) noexcept
{
    notice("mmap64", __builtin_return_address(0));
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, descriptor, offset));
}

// This program starts no thread, so none is started for anyone.
int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) noexcept
{
    notice("pthread_create", __builtin_return_address(0));
    return EAGAIN;
}

} // extern "C"

namespace {

bool listNames = false;
int failures = 0;

[[gnu::format(printf, 1, 2)]] void fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    ++failures;
}

// Runs one export with `running` naming it; its status must be the one expected.
template <class Call>
void expect(const char* name, zevStatus expected, Call call)
{
    if (listNames)
        std::printf("%s\n", name);
    const int before = intrusionCount;
    running = name;
    const zevStatus status = call();
    running = nullptr;
    if (status != expected)
        fail("%s returned status %u instead of %u", name, unsigned(status), unsigned(expected));
    for (int i = before; i < intrusionCount && i < int(sizeof intrusions / sizeof intrusions[0]); ++i)
        fail(intrusions[i].calledByLibrary ? "%s called %s, from libzevra.so's own code" : "%s called %s",
             name, intrusions[i].function);
}

// The object that holds the library's code: libzevra.so, or, linked with libzevra.a, this program
// itself, which dl_iterate_phdr gives first and with an empty name.
#ifdef ZEVRA_LINKED_STATICALLY
constexpr const char* libraryObject = "";
#else
constexpr const char* libraryObject = "libzevra.so";
#endif

int findLibrary(dl_phdr_info* info, size_t, void*)
{
    if (!std::strstr(info->dlpi_name, libraryObject))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr, end = start + segment.p_memsz;
        libraryStart = libraryStart ? std::min(libraryStart, start) : start;
        libraryEnd = std::max(libraryEnd, end);
    }
    return 1;
}

// The stand-ins must be what the dynamic linker binds other objects to, and a libc function
// that allocates must be seen doing it.
void checkTheStandIns(const char* text)
{
    const struct {
        const char* name;
        void* function;
    } standIns[] = {{"malloc", reinterpret_cast<void*>(&malloc)},   {"calloc", reinterpret_cast<void*>(&calloc)},
                    {"realloc", reinterpret_cast<void*>(&realloc)}, {"free", reinterpret_cast<void*>(&free)},
                    {"mmap", reinterpret_cast<void*>(&mmap)},       {"mmap64", reinterpret_cast<void*>(&mmap64)},
                    {"pthread_create", reinterpret_cast<void*>(&pthread_create)}};
    for (const auto& standIn : standIns)
        if (dlsym(RTLD_DEFAULT, standIn.name) != standIn.function)
            fail("the dynamic linker does not bind %s to this program's stand-in", standIn.name);

    // Through a pointer, so that the compiler cannot turn strdup into a malloc of its own.
    char* (*volatile duplicate)(const char*) = strdup;
    running = "strdup";
    char* copy = duplicate(text);
    running = nullptr;
    std::free(copy);
    if (intrusionCount != 1 || std::strcmp(intrusions[0].function, "malloc") != 0 || intrusions[0].calledByLibrary)
        fail("strdup's call to malloc went unnoticed");
    intrusionCount = 0;

    if (!libraryEnd)
        fail("%s is not loaded", *libraryObject ? libraryObject : "the program");
}

void callEveryExport(bool initialised)
{
    // Computational exports, through their entry points, on arrays long enough for a kernel's
    // blocks and its single elements before and after them.
    constexpr std::size_t arrayLength = zevra::test::ComputationalArguments::maxLength - 1;
#define ZEVRA_CALL(name, ...)                                                                     \
    {                                                                                        \
        zevra::test::ComputationalArguments arguments(arrayLength, 5);                       \
        arguments.prepare(&name);                                                            \
        expect(#name, zevStatusOk, [&] { return arguments.invoke(&name); });                 \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CALL)
#undef ZEVRA_CALL

    expect("zevLibrary_Release", zevStatusOk, [] { return zevLibrary_Release(); });
    // The one export without a status: Ok stands for the record it should return.
    expect("zevLibrary_GetVersion", zevStatusOk, [] {
        const zevLibraryVersion* version = zevLibrary_GetVersion();
        return version && version->minor == ZEVRA_VERSION_MINOR ? zevStatusOk : zevStatusInvalidData;
    });

    // Texts of several enumerations, a buffer too short, and the names (built by zevLibrary_Init).
    char text[256];
    zevSize length = sizeof text;
    const struct {
        zevEnumeration enumeration;
        zev32u value;
        zevStatus status;
    } strings[] = {{zevEnumerationStatus, 3, zevStatusOk},
                   {zevEnumerationCpuVendor, 41, zevStatusOk},
                   {zevEnumerationCpuMicroarchitecture, 0x0101000B, zevStatusOk},
                   {zevEnumerationX86IsaFeature, 36, zevStatusOk},
                   {zevEnumerationX86SystemFeature, 5, zevStatusOk},
                   {0x104, 0, zevStatusInvalidArgument},
                   {zevEnumerationCpuModelName, 0, initialised ? zevStatusOk : zevStatusInvalidArgument},
                   {zevEnumerationCpuFullName, 0, initialised ? zevStatusOk : zevStatusInvalidArgument}};
    for (const auto& string : strings)
        expect("zevLibrary_GetString", string.status, [&] {
            length = sizeof text;
            return zevLibrary_GetString(string.enumeration, string.value, text, &length);
        });
    expect("zevLibrary_GetString", zevStatusInsufficientBuffer, [&] {
        length = 0;
        return zevLibrary_GetString(zevEnumerationStatus, 0, text, &length);
    });

    // Processor queries.
    zevCpuArchitecture architecture;
    zevCpuVendor vendor;
    zevCpuMicroarchitecture microarchitecture;
    zev64u features;
    zev32u count, size;
    expect("zevLibrary_GetCpuArchitecture", zevStatusOk, [&] { return zevLibrary_GetCpuArchitecture(&architecture); });
    expect("zevLibrary_GetCpuVendor", zevStatusOk, [&] { return zevLibrary_GetCpuVendor(&vendor); });
    expect("zevLibrary_GetCpuMicroarchitecture", zevStatusOk,
           [&] { return zevLibrary_GetCpuMicroarchitecture(&microarchitecture); });
    expect("zevLibrary_GetCpuIsaFeatures", zevStatusOk, [&] { return zevLibrary_GetCpuIsaFeatures(&features); });
    expect("zevLibrary_GetCpuSimdFeatures", zevStatusOk, [&] { return zevLibrary_GetCpuSimdFeatures(&features); });
    expect("zevLibrary_GetCpuSystemFeatures", zevStatusOk, [&] { return zevLibrary_GetCpuSystemFeatures(&features); });
    expect("zevLibrary_GetLogicalCoresCount", zevStatusOk, [&] { return zevLibrary_GetLogicalCoresCount(&count); });
    for (zev32u level = 0; level < 5; ++level) {
        expect("zevLibrary_GetCpuDataCacheSize", zevStatusOk, [&] { return zevLibrary_GetCpuDataCacheSize(level, &size); });
        expect("zevLibrary_GetCpuInstructionCacheSize", zevStatusOk,
               [&] { return zevLibrary_GetCpuInstructionCacheSize(level, &size); });
    }

    // Timer, cycle and energy counters.
    zev64u ticks, state = 0, cycles;
    expect("zevLibrary_GetTimerTicks", zevStatusOk, [&] { return zevLibrary_GetTimerTicks(&ticks); });
    expect("zevLibrary_GetTimerFrequency", zevStatusOk, [&] { return zevLibrary_GetTimerFrequency(&ticks); });
    expect("zevLibrary_GetTimerAccuracy", zevStatusOk, [&] { return zevLibrary_GetTimerAccuracy(&ticks); });
    expect("zevLibrary_GetCpuCyclesAcquire", zevStatusOk, [&] { return zevLibrary_GetCpuCyclesAcquire(&state); });
    expect("zevLibrary_GetCpuCyclesRelease", zevStatusOk, [&] { return zevLibrary_GetCpuCyclesRelease(&state, &cycles); });
    expect("zevLibrary_GetCpuCyclesRelease", zevStatusInvalidState,
           [&] { return zevLibrary_GetCpuCyclesRelease(&state, &cycles); });
    zev64u energyState[4] = {}, measurement;
    expect("zevLibrary_GetEnergyCounterAcquire", zevStatusUnsupportedSoftware,
           [&] { return zevLibrary_GetEnergyCounterAcquire(0, energyState); });
    expect("zevLibrary_GetEnergyCounterRelease", zevStatusUnsupportedSoftware,
           [&] { return zevLibrary_GetEnergyCounterRelease(energyState, &measurement); });

    // Atomics: each swap and a matching compare-and-swap in all four orders.
    volatile zev32u word = 1;
    zev32u old;
    expect("zevAtomic_Swap_Relaxed_S32uS32u_S32u", zevStatusOk, [&] { return zevAtomic_Swap_Relaxed_S32uS32u_S32u(&word, 2, &old); });
    expect("zevAtomic_Swap_Acquire_S32uS32u_S32u", zevStatusOk, [&] { return zevAtomic_Swap_Acquire_S32uS32u_S32u(&word, 3, &old); });
    expect("zevAtomic_Swap_Release_S32uS32u_S32u", zevStatusOk, [&] { return zevAtomic_Swap_Release_S32uS32u_S32u(&word, 4, &old); });
    expect("zevAtomic_Swap_Ordered_S32uS32u_S32u", zevStatusOk, [&] { return zevAtomic_Swap_Ordered_S32uS32u_S32u(&word, 5, &old); });
    expect("zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u", zevStatusOk,
           [&] { return zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u(&word, 6, 5); });
    expect("zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u", zevStatusOk,
           [&] { return zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u(&word, 7, 6); });
    expect("zevAtomic_CompareAndSwap_Release_S32uS32uS32u", zevStatusOk,
           [&] { return zevAtomic_CompareAndSwap_Release_S32uS32uS32u(&word, 8, 7); });
    expect("zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u", zevStatusInvalidState,
           [&] { return zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u(&word, 9, 0); });

    // The generator and every distribution.
    zevRandom_WELL1024a record;
    zev32u seed[32] = {1, 2, 3};
    zev32u words[40];
    zev32f singles[40];
    zev64f doubles[40];
    expect("zevRandom_WELL1024a_Init", zevStatusOk, [&] { return zevRandom_WELL1024a_Init(&record); });
    expect("zevRandom_WELL1024a_Init_V32u", zevStatusOk, [&] { return zevRandom_WELL1024a_Init_V32u(&record, seed); });
    expect("zevRandom_WELL1024a_GenerateDiscreteUniform__V32u", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(&record, words, 40); });
    expect("zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&record, 3, 9, words, 40); });
    expect("zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(&record, -1.0f, 1.0f, singles, 40); });
    expect("zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(&record, 1.0, 2.0, doubles, 40); });
    expect("zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(&record, 0.0f, 1.0f, singles, 40); });
    expect("zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(&record, 0.0, 1.0, doubles, 40); });
    expect("zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64", zevStatusOk,
           [&] { return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(&record, -5.0, 5.0, doubles, 40); });
}

} // namespace

int main(int argc, char** argv)
{
    listNames = argc > 1 && std::strcmp(argv[1], "--names") == 0;
    dl_iterate_phdr(findLibrary, nullptr);
    checkTheStandIns(argv[0]);

    // Everything before initialisation, then initialisation, then everything again.
    callEveryExport(false);
    expect("zevLibrary_Init", zevStatusOk, [] { return zevLibrary_Init(); });
    expect("zevLibrary_Init", zevStatusOk, [] { return zevLibrary_Init(); });
    callEveryExport(true);

    if (intrusionCount > int(sizeof intrusions / sizeof intrusions[0]))
        fail("and more calls than were noted");
    return failures == 0 ? 0 : 1;
}
