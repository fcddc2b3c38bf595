// SPDX-License-Identifier: BSD-3-Clause
// The eight atomic exports as one row per memory order, for tests that run each order alike.
#pragma once

#include <ostream>
#include <string>

#include "zevra.h"

namespace zevra::test {

// Ties a label to a swap and a compare-and-swap function of one memory order, so that a
// parameterized GoogleTest suite takes a whole row as its parameter and orderName() turns the
// label into the test name's suffix.
struct AtomicOrder {
    const char* name;
    zevStatus (*swap)(volatile zev32u* value, zev32u newValue, zev32u* oldValue);
    zevStatus (*compareAndSwap)(volatile zev32u* value, zev32u newValue, zev32u oldValue);

    // GoogleTest finds this by argument-dependent lookup; otherwise a failure would show the row
    // as raw bytes.
    friend void PrintTo(const AtomicOrder& order, std::ostream* out) { *out << order.name; }
};

inline constexpr AtomicOrder atomicOrders[] = {
    {"Relaxed", zevAtomic_Swap_Relaxed_S32uS32u_S32u, zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u},
    {"Acquire", zevAtomic_Swap_Acquire_S32uS32u_S32u, zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u},
    {"Release", zevAtomic_Swap_Release_S32uS32u_S32u, zevAtomic_CompareAndSwap_Release_S32uS32uS32u},
    {"Ordered", zevAtomic_Swap_Ordered_S32uS32u_S32u, zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u},
};

inline std::string orderName(const testing::TestParamInfo<AtomicOrder>& info)
{
    return info.param.name;
}

} // namespace zevra::test
