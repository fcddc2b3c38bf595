// SPDX-License-Identifier: BSD-3-Clause
// Streaming (non-temporal) stores for outputs too large for the caches.
//
// A call whose arrays are larger than the last-level cache cannot leave its output there for
// the next call anyway: each output line is first read from memory before it is overwritten,
// and then evicts data that the program may still want. Written with non-temporal stores, the
// output goes to memory in whole lines without either. A call whose arrays, inputs and output
// together, exceed streamingThreshold bytes therefore computes its output in chunks into a small
// buffer on the stack, with the very loop it would run otherwise (so every result bit stays what
// it is), and copies each chunk out with MOVNTDQ; an SFENCE before returning orders those stores
// like any others, so the results are visible as after any call. Below the threshold, and
// whenever the output overlaps an input (a call in place, whose lines are in the cache anyway),
// nothing changes.
//
// Kernels built for other instruction sets include this header: its inline functions live in the
// namespace of each file's instruction sets (base/target.h).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/hidden.h"
#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra {

// Bytes of a call's arrays above which its output streams; the largest value until
// zevLibrary_Init sets it from the last-level cache, so that nothing streams before then or
// without a known cache.
ZEVRA_HIDDEN extern constinit zevSize streamingThreshold;

// Half the last-level cache. The arrays of a call that fits in it come back from the cache when
// the program goes on to use them (8-bit inputs widened to 16 bits, 4 M of them on a 32 MiB level
// 3: 16 MiB, stream 0.7 times as fast as the plain loop); beyond it, a call of f64 arrays of
// 1 M elements (24 MiB) already streams 1.2 times as fast.
constexpr zevSize streamingThresholdFor(zevSize lastLevelCacheBytes)
{
    return lastLevelCacheBytes == 0 ? ~zevSize(0) : lastLevelCacheBytes / 2;
}

// Bytes of output computed per chunk: four lines. Chunks of a few kilobytes are slower than the
// plain loop (their bursts of streaming stores wait on one another, and the loads of the next
// chunk wait on them); chunks of 256 to 512 bytes keep the loads and the stores overlapping.
inline constexpr std::size_t streamingChunkBytes = 256;

} // namespace zevra

namespace zevra::inline ZEVRA_TARGET {

// Whether [a, a + aBytes) and [b, b + bBytes) share a byte.
ZEVRA_ALWAYS_INLINE bool overlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes)
{
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(a), q = reinterpret_cast<std::uintptr_t>(b);
    return p < q + bBytes && q < p + aBytes;
}

// Whether a call whose arrays hold `bytes` together, the output overlapping none of the inputs,
// streams its output.
ZEVRA_ALWAYS_INLINE bool streams(std::size_t bytes)
{
    // The builtin, not relaxedLoad (base/shared_fields.h): std::atomic_ref's members are ordinary
    // inline functions, of which an unoptimised build of a kernel would keep copies.
    return bytes > __atomic_load_n(&streamingThreshold, __ATOMIC_RELAXED);
}

// Copies bytes from the buffer to the output: whole 16-byte pieces where the output is aligned to
// 16, with non-temporal stores; the bytes before and after them with ordinary ones.
ZEVRA_ALWAYS_INLINE void streamBytes(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
    for (; bytes != 0 && !isAligned(to, 16); ++to, ++from, --bytes)
        *to = *from;
    for (; bytes >= 16; to += 16, from += 16, bytes -= 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    for (; bytes != 0; ++to, ++from, --bytes)
        *to = *from;
}

} // namespace zevra::inline ZEVRA_TARGET

namespace zevra {

// The output of a call of `length` elements, computed by compute(first, count, destination) for
// elements [first, first + count) into destination, a buffer, and copied out by streamBytes. The
// first chunk ends at the output's 16-byte boundary, so that every other starts on it (when the
// output is aligned to its elements at all); its bytes all take ordinary stores.
//
// Out of line and with internal linkage, so that every object that includes this has its own
// copy, built for its own instruction set: the stack frame of the buffer (aligned to 64 bytes)
// is then set up only for the calls that stream, not for every short one.
// Not marked cold: GCC optimises a cold function for size, which leaves the loops inlined into it
// scalar (Add V32f streamed at 0.5-0.7 of the plain loop so; vectorised, 1.2-1.4 times as fast).
namespace {
template <class Out, class Compute>
[[gnu::noinline]] void streamOutput(Out* result, zevSize length, Compute compute)
{
    constexpr zevSize chunk = streamingChunkBytes / sizeof(Out);
    alignas(64) unsigned char buffer[streamingChunkBytes];
    zevSize count = isAligned(result, sizeof(Out)) ? ((0 - reinterpret_cast<std::uintptr_t>(result)) & 15) / sizeof(Out) : 0;
    for (zevSize first = 0; first < length; first += count, count = chunk) {
        if (count > length - first)
            count = length - first;
        compute(first, count, reinterpret_cast<Out*>(buffer));
        streamBytes(reinterpret_cast<unsigned char*>(result + first), buffer, count * sizeof(Out));
    }
    _mm_sfence();
}
} // namespace

} // namespace zevra
