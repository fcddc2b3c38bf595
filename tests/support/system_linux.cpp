// SPDX-License-Identifier: BSD-3-Clause
// The tests' system on Linux (system.h).
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdlib>

#include "tests/support/system.h"

namespace zevra::test {

// Provides the tests' pages, error output and floating-point traps through Linux calls. The page
// functions take counts of pages and turn them into bytes with pageSize(); protectPages needs an
// address on a page boundary, as mapPages returns.
std::size_t pageSize()
{
    return std::size_t(sysconf(_SC_PAGESIZE));
}

unsigned char* mapPages(std::size_t count)
{
    void* pages = mmap(nullptr, count * pageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        std::abort();
    return static_cast<unsigned char*>(pages);
}

void unmapPages(unsigned char* pages, std::size_t count)
{
    munmap(pages, count * pageSize());
}

void protectPages(unsigned char* pages, std::size_t count, bool accessible)
{
    if (mprotect(pages, count * pageSize(), accessible ? PROT_READ | PROT_WRITE : PROT_NONE) != 0)
        std::abort();
}

std::span<const int> accessFaultSignals()
{
    // Static, because the returned span only points at the array.
    static constexpr int signals[] = {SIGSEGV, SIGBUS};
    return signals;
}

void writeToStandardError(const char* bytes, std::size_t count)
{
    // write may take fewer bytes than asked: after 60 of 100, the next round sends the other 40.
    while (count > 0) {
        const ssize_t written = write(STDERR_FILENO, bytes, count);
        // On an error the rest is dropped silently.
        if (written <= 0)
            return;
        bytes += written;
        count -= std::size_t(written);
    }
}

// A directory opens, and the read fails.
int directoryReadError()
{
    return EISDIR;
}

void trapInvalidOperations()
{
    feenableexcept(FE_INVALID);
}

} // namespace zevra::test
