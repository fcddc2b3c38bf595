// SPDX-License-Identifier: BSD-3-Clause
// The arrays every timed call works on, filled with harmless values (no NaNs, no subnormals, no
// overflow in the reductions), so that timings do not depend on special-value slow paths, and the
// lengths they are timed at.
//
// Array number k of a call always lives in the same memory, mapped once for the whole process: the
// contenders compared in one contest then see the same pages (the same cache sets, the same
// placement), which matters once the arrays outgrow the level-1 cache. Array k starts 320 * k
// bytes into its page, so the arrays of one call never share an offset within a 4 KiB page
// (loads would wait on unrelated stores).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace zevra::measure {

// Short arrays, where a call's fixed costs show, then arrays in the level-1 cache, in the level-2
// or level-3 cache, and beyond it on most processors.
inline constexpr std::size_t lengths[] = {10, 100, 1 << 10, 1 << 16, 1 << 22};
// Outputs far beyond the last-level cache, where the element-wise rows stream them.
inline constexpr std::size_t streamingLength = std::size_t(1) << 24;
inline constexpr std::size_t largestArrayBytes = streamingLength * 8;

inline char* arraySlot(unsigned slot)
{
    static char* slots[8] = {};
    if (slot >= 8)
        std::abort();
    if (!slots[slot]) {
        void* mapping = mmap(nullptr, largestArrayBytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            std::abort();
        slots[slot] = static_cast<char*>(mapping);
    }
    return slots[slot] + 320 * slot;
}

template <class T>
struct Array {
    Array(std::size_t n, unsigned slot) : data(reinterpret_cast<T*>(arraySlot(slot))), size(n)
    {
        if (n * sizeof(T) > largestArrayBytes)
            std::abort();
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (std::is_floating_point_v<T>)
                data[i] = T(1) + T(i % 97) / T(128);
            else
                data[i] = T(i * 2654435761u + 12345u);
        }
    }

    T* data;
    std::size_t size;
};

} // namespace zevra::measure
