// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Nehalem kernels that need SSE4.1: the widening loads (PMOVZX, PMOVSX), the
// 32-bit low products (PMULLD) and the signed 32-by-32-to-64-bit products (PMULDQ).
#include "core/nehalem/elementwise.h"

namespace zevra::nehalem {
namespace {

// Widening Add and Subtract, sharing each line: 8 bytes of each input per register.
template <class Operation> using V8uV8u_V16u = Straight<32, Widened<Operation, zev8u, zev16u>>;
template <class Operation> using V8sV8s_V16s = Straight<32, Widened<Operation, zev8s, zev16s>>;
template <class Operation> using V16uV16u_V32u = Straight<16, Widened<Operation, zev16u, zev32u>>;
template <class Operation> using V16sV16s_V32s = Straight<16, Widened<Operation, zev16s, zev32s>>;
template <class Operation> using V32uV32u_V64u = Straight<8, Widened<Operation, zev32u, zev64u>>;
template <class Operation> using V32sV32s_V64s = Straight<8, Widened<Operation, zev32s, zev64s>>;

// Eight registers, y aligned, four of each block combined ahead; PMULLD needs the SSE4.1 lanes.
using MultiplyV32uV32u_V32u = Pipelined<32, 8, 4, WithAlignedY<core::Multiply, zev32u, simd::Sse4_1>>;

// Six registers of two products each, three of each block multiplied ahead.
using MultiplyV32uV32u_V64u = Pipelined<12, 6, 3, WidenedProduct<zev32u, zev64u>>;
using MultiplyV32sV32s_V64s = Pipelined<12, 6, 3, WidenedProduct<zev32s, zev64s>>;

} // namespace

ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V8uV8u_V16u, V8uV8u_V16u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V8uV8u_V16u, V8uV8u_V16u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V8sV8s_V16s, V8sV8s_V16s<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V8sV8s_V16s, V8sV8s_V16s<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V16uV16u_V32u, V16uV16u_V32u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V16uV16u_V32u, V16uV16u_V32u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V16sV16s_V32s, V16sV16s_V32s<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V16sV16s_V32s, V16sV16s_V32s<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V32uV32u_V64u, V32uV32u_V64u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V32uV32u_V64u, V32uV32u_V64u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V32sV32s_V64s, V32sV32s_V64s<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V32sV32s_V64s, V32sV32s_V64s<core::Subtract>)

ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V32uV32u_V32u, MultiplyV32uV32u_V32u)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V32uV32u_V64u, MultiplyV32uV32u_V64u)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V32sV32s_V64s, MultiplyV32sV32s_V64s)

} // namespace zevra::nehalem
