// SPDX-License-Identifier: BSD-3-Clause
// The tests' system on Windows (system.h).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <float.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "tests/support/system.h"

namespace zevra::test {

std::size_t pageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

unsigned char* mapPages(std::size_t count)
{
    void* pages = VirtualAlloc(nullptr, count * pageSize(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages)
        std::abort();
    return static_cast<unsigned char*>(pages);
}

void unmapPages(unsigned char* pages, std::size_t)
{
    VirtualFree(pages, 0, MEM_RELEASE);
}

void protectPages(unsigned char* pages, std::size_t count, bool accessible)
{
    DWORD before;
    if (!VirtualProtect(pages, count * pageSize(), accessible ? PAGE_READWRITE : PAGE_NOACCESS, &before))
        std::abort();
}

// The C runtime turns an access violation into SIGSEGV.
std::span<const int> accessFaultSignals()
{
    static constexpr int signals[] = {SIGSEGV};
    return signals;
}

void writeToStandardError(const char* bytes, std::size_t count)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(error, bytes, DWORD(count), &written, nullptr) || written == 0)
            return;
        bytes += written;
        count -= written;
    }
}

// A directory does not open.
int directoryReadError()
{
    return EACCES;
}

// The C runtime's control word is the x87 unit's and the SSE unit's (MXCSR) at once.
void trapInvalidOperations()
{
    _controlfp(_controlfp(0, 0) & ~unsigned(_EM_INVALID), _MCW_EM);
}

} // namespace zevra::test
