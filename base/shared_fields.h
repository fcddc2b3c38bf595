// SPDX-License-Identifier: BSD-3-Clause
// Atomic loads and stores of plain fields that one thread may store while others read them.
//
// zevLibrary_Init may run again while other threads use the library, and two threads may run it at
// once. It stores the values the fields already hold, but plain stores racing with plain loads
// would still be undefined behaviour; atomic accesses of each field are what the hardware does
// anyway (one aligned move, on x86-64 whatever the order) and make the race defined.
#pragma once

#include <atomic>

#include "base/inline.h"

namespace zevra {

// For fields whose every value is final on its own: no order with other fields is needed.
template <class T>
ZEVRA_ALWAYS_INLINE T relaxedLoad(const T& field)
{
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
ZEVRA_ALWAYS_INLINE void relaxedStore(T& field, T value)
{
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// For a field that publishes others: whoever loads the new value also sees what was stored
// before it.
template <class T>
ZEVRA_ALWAYS_INLINE T acquireLoad(const T& field)
{
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <class T>
ZEVRA_ALWAYS_INLINE void releaseStore(T& field, T value)
{
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

} // namespace zevra
