// SPDX-License-Identifier: BSD-3-Clause
// What the tests ask of the operating system beyond the C++ library: pages whose access can be
// taken away (the guard pages of the kernel tests), a write to the standard error that a signal
// handler may make, and the trap of invalid floating-point operations. Each system answers in a file of its own, system_linux.cpp or
// system_windows.cpp, which tests/CMakeLists.txt picks.
#pragma once

#include <cstddef>
#include <span>

namespace zevra::test {

std::size_t pageSize();

// `count` pages, readable and writable; aborts if the system has none to give.
unsigned char* mapPages(std::size_t count);
void unmapPages(unsigned char* pages, std::size_t count);
// Makes `count` pages from `pages` on inaccessible (or accessible again); aborts on failure.
void protectPages(unsigned char* pages, std::size_t count, bool accessible);

// The signals by which an access to an inaccessible page ends the process.
std::span<const int> accessFaultSignals();

// Writes the bytes to the standard error without the C library's buffers, as a signal handler may.
void writeToStandardError(const char* bytes, std::size_t count);

// The error (errno) with which the C library fails to read a directory as a file.
int directoryReadError();

// Makes every invalid floating-point operation of this thread from now on trap (a signal or an
// exception that ends the process), as FE_INVALID's flag would otherwise be raised.
void trapInvalidOperations();

} // namespace zevra::test
