// SPDX-License-Identifier: BSD-3-Clause
// The argument checks of the zevRandom_WELL1024a_* functions, in the family's two orders. Every
// check runs before the record or an array is touched. The required alignment of a pointer is
// that of what it points to: 4 for the record and for 32-bit elements, 8 for 64-bit elements.
#pragma once

#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra::random {

template <class T>
ZEVRA_ALWAYS_INLINE zevStatus checkPointer(const T* pointer)
{
    if (pointer == nullptr)
        return zevStatusNullPointer;
    return isElementAligned(pointer) ? zevStatusOk : zevStatusMisalignedPointer;
}

// Each pointer's null check, then its alignment check, before the next pointer's.
template <class... T>
ZEVRA_ALWAYS_INLINE zevStatus checkPointerByPointer(const T*... pointers)
{
    zevStatus status = zevStatusOk;
    static_cast<void>((((status = checkPointer(pointers)) == zevStatusOk) && ...));
    return status;
}

// Every null check, then every alignment check.
template <class... T>
ZEVRA_ALWAYS_INLINE zevStatus checkNullsThenAlignments(const T*... pointers)
{
    if (((pointers == nullptr) || ...))
        return zevStatusNullPointer;
    if ((!isElementAligned(pointers) || ...))
        return zevStatusMisalignedPointer;
    return zevStatusOk;
}

} // namespace zevra::random
