// Relaxed atomic loads and stores of plain fields.
//
// zevLibrary_Init may run again while other threads use the library, and two threads may run it at
// once. It stores the same values the fields already hold, but plain stores racing with plain
// loads would still be undefined behaviour; relaxed atomic accesses of each field are what the
// hardware does anyway (a single aligned move) and make the race defined. No ordering between
// fields is promised, and none is needed: every value written is final on its own.
#pragma once

#include <atomic>

#include "base/inline.h"

namespace zevra {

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

} // namespace zevra
