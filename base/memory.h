// SPDX-License-Identifier: BSD-3-Clause
// Addresses the interface accepts as they come: alignment tests, and loads and stores that are
// valid at any address.
//
// The interface takes typed pointers (a zev32u* output, a zev64f* array) but promises nothing
// about their alignment beyond what a function checks. Reading or writing through such a pointer
// when it is not aligned to its type is undefined behaviour in C++, however forgiving x86 is; a
// fixed-size memcpy is defined at every address and compiles to the same single move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/inline.h"

namespace zevra::inline ZEVRA_TARGET {

// Whether p is a multiple of alignment, a power of two.
ZEVRA_ALWAYS_INLINE bool isAligned(const volatile void* p, std::size_t alignment)
{
    return (reinterpret_cast<std::uintptr_t>(p) & (alignment - 1)) == 0;
}

// Whether p is aligned to its element type: the alignment checks of the interface.
template <class T>
ZEVRA_ALWAYS_INLINE bool isElementAligned(const volatile T* p)
{
    return isAligned(p, alignof(T));
}

template <class T>
ZEVRA_ALWAYS_INLINE T unalignedLoad(const T* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
ZEVRA_ALWAYS_INLINE void unalignedStore(T* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

} // namespace zevra::inline ZEVRA_TARGET
