// SPDX-License-Identifier: BSD-3-Clause
// Guarded memory for kernel tests: arrays placed against an inaccessible page, so that a kernel
// that reads or writes past either end of an array crashes the test instead of passing it.
//
// A GuardedBuffer is a few read-write pages between two PROT_NONE pages. An array is placed in it
// at a chosen alignment offset (its address modulo 16, or modulo another power of two up to 64) against one of the two guard pages:
//
// - Side::start: the array begins `offset` bytes after the leading guard page, so that element 0
//   touches it when the offset is 0;
// - Side::end: the array ends less than the modulus before the trailing guard page, at the last
//   address with the offset asked for, so that the last element touches it whenever the
//   array's end falls on a multiple of the modulus (offset + bytes a multiple of it).
//
// Page boundaries are multiples of the modulus, so an array at another offset cannot touch the
// guard at that end: it lies within modulus - 1 bytes of it. Those bytes, and every other byte of
// the buffer outside the array, hold a known pattern, and untouchedOutside() tells whether any of
// them changed. A test that sweeps every offset for every length thus meets each length with the
// last element against the guard page, and catches writes anywhere outside the array.
//
// One buffer holds one array at a time; a test with several arrays uses a buffer for each.
//
// An access to a guard page kills the test process. describeCrash() leaves a line saying what
// the test was doing, which is printed if that happens.
#pragma once

#include <emmintrin.h>

#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "tests/support/system.h"

namespace zevra::test {

enum class Side { start, end };

class GuardedBuffer {
public:
    // A buffer whose arrays may take up to `capacity` bytes.
    explicit GuardedBuffer(std::size_t capacity = 4096)
    {
        const std::size_t page = pageSize();
        bytes_ = (capacity + 64 + page - 1) / page * page;
        mappingPages_ = bytes_ / page + 2;
        mapping_ = mapPages(mappingPages_);
        data_ = mapping_ + page;
        protectPages(mapping_, 1, false);
        protectPages(data_ + bytes_, 1, false);
        // Not a constant byte: a stray store of a repeated value is noticed too.
        pattern_.resize(bytes_);
        for (std::size_t i = 0; i < bytes_; ++i)
            pattern_[i] = static_cast<unsigned char>(i * 151 + 89);
    }
    ~GuardedBuffer() { unmapPages(mapping_, mappingPages_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Places an array of `count` elements, with its address equal to `offset` modulo `modulus`,
    // against the guard page of `side`, and fills every byte of the buffer outside it with the
    // pattern. The elements themselves are left holding the pattern too; the caller fills them.
    template <class T>
    std::span<T> place(std::size_t count, std::size_t offset, Side side, std::size_t modulus = 16)
    {
        const std::size_t size = count * sizeof(T);
        if (modulus > 64 || (modulus & (modulus - 1)) != 0 || offset >= modulus || size + modulus > bytes_)
            std::abort();
        std::size_t start = offset;
        if (side == Side::end)
            start = (bytes_ - size - offset) / modulus * modulus + offset; // the last start with this offset
        std::memcpy(data_, pattern_.data(), bytes_);
        arrayStart_ = start;
        arrayEnd_ = start + size;
        return {reinterpret_cast<T*>(data_ + start), count};
    }

    // Whether every byte outside the array placed last still holds the pattern.
    bool untouchedOutside() const
    {
        return sameBytes(data_, pattern_.data(), arrayStart_) &&
               sameBytes(data_ + arrayEnd_, pattern_.data() + arrayEnd_, bytes_ - arrayEnd_);
    }

    // Whether the array placed last touches the guard page at its start or at its end.
    bool touchesGuard(Side side) const { return side == Side::start ? arrayStart_ == 0 : arrayEnd_ == bytes_; }

private:
    // memcmp's answer, 16 bytes at a time: the kernel tests compare their buffers after each of
    // hundreds of thousands of calls, and the C runtime Wine gives Windows programs compares one
    // byte at a time.
    static bool sameBytes(const unsigned char* a, const unsigned char* b, std::size_t count)
    {
        std::size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF)
                return false;
        }
        return std::memcmp(a + i, b + i, count - i) == 0;
    }

    unsigned char* mapping_ = nullptr;
    std::size_t mappingPages_ = 0;
    unsigned char* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t arrayStart_ = 0;
    std::size_t arrayEnd_ = 0;
    std::vector<unsigned char> pattern_;
};

namespace detail {
inline char crashNote[512];

inline void reportCrash(int signal)
{
    static const char prefix[] = "\naccess to a guard page while testing: ";
    writeToStandardError(prefix, sizeof prefix - 1);
    writeToStandardError(crashNote, strnlen(crashNote, sizeof crashNote));
    writeToStandardError("\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace detail

// Sets the line printed if the process dies of an access to a guard page (printf format).
[[gnu::format(printf, 1, 2)]] inline void describeCrash(const char* format, ...)
{
    static const bool installed = [] {
        for (const int signal : accessFaultSignals())
            std::signal(signal, detail::reportCrash);
        return true;
    }();
    (void)installed;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(detail::crashNote, sizeof detail::crashNote, format, arguments);
    va_end(arguments);
}

} // namespace zevra::test
