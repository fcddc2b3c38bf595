// SPDX-License-Identifier: BSD-3-Clause
// zevAtomic_*: swap and compare-and-swap on a caller's 32-bit word.
//
// Each operation is one locked instruction on the word (XCHG, whose lock is implicit, or LOCK
// CMPXCHG). On x86-64 that instruction is already a full barrier, so it gives sequential
// consistency whatever order the caller names, and no fence is added before or after it. The
// builtins are asked for sequential consistency too, so that the compiler (and ThreadSanitizer)
// treat every variant as the fully ordered operation it is, never as a weaker one.
#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra::atomic {
namespace {

// The previous content goes to oldValue with an ordinary store after the exchange: oldValue is
// the caller's private location, not part of the atomic operation.
ZEVRA_ALWAYS_INLINE zevStatus swap(volatile zev32u* value, zev32u newValue, zev32u* oldValue)
{
    if (!value)
        return zevStatusNullPointer;
    if (!isElementAligned(value))
        return zevStatusMisalignedPointer;
    if (!oldValue)
        return zevStatusNullPointer;
    if (!isElementAligned(oldValue))
        return zevStatusMisalignedPointer;
    *oldValue = __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
    return zevStatusOk;
}

// What the word held when it did not match is not reported: a caller that retries reloads it.
ZEVRA_ALWAYS_INLINE zevStatus compareAndSwap(volatile zev32u* value, zev32u newValue, zev32u oldValue)
{
    if (!value)
        return zevStatusNullPointer;
    if (!isElementAligned(value))
        return zevStatusMisalignedPointer;
    zev32u expected = oldValue;
    const bool replaced = __atomic_compare_exchange_n(value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return replaced ? zevStatusOk : zevStatusInvalidState;
}

} // namespace
} // namespace zevra::atomic

// The order names the caller's intent; every variant is the same fully ordered operation.
extern "C" zevStatus zevAtomic_Swap_Relaxed_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue)
{
    return zevra::atomic::swap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_Swap_Acquire_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue)
{
    return zevra::atomic::swap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_Swap_Release_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue)
{
    return zevra::atomic::swap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_Swap_Ordered_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue)
{
    return zevra::atomic::swap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue)
{
    return zevra::atomic::compareAndSwap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue)
{
    return zevra::atomic::compareAndSwap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_CompareAndSwap_Release_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue)
{
    return zevra::atomic::compareAndSwap(value, newValue, oldValue);
}

extern "C" zevStatus zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue)
{
    return zevra::atomic::compareAndSwap(value, newValue, oldValue);
}
