// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Nehalem kernels that need no more than SSE2 (and the binary32 ones, SSE).
//
// This file is built without SSE4.1: processors that lack it, such as an AMD K10, reach these
// kernels through their preference chains, so the compiler must not use an SSE4.1 instruction
// here, not even in the scalar steps.
#include "core/nehalem/elementwise.h"

namespace zevra::nehalem {
namespace {

// Add and Subtract share each line: the shape, the block and the step of one signature.
template <class Operation> using V8uV8u_V8u = Straight<64, SameWidth<Operation, zev8u>>;
template <class Operation> using V16uV16u_V16u = Straight<32, SameWidth<Operation, zev16u>>;
template <class Operation> using V32uV32u_V32u = Straight<16, SameWidth<Operation, zev32u>>;
template <class Operation> using V64uV64u_V64u = Straight<8, SameWidth<Operation, zev64u>>;

// Floating point, and Multiply of the same lanes: eight registers, y aligned. Six registers of
// each floating-point block are combined ahead, four of each integer block.
template <class Operation> using V32fV32f_V32f = Pipelined<32, 8, 6, WithAlignedY<Operation, zev32f>>;
template <class Operation> using V64fV64f_V64f = Pipelined<16, 8, 6, WithAlignedY<Operation, zev64f>>;
using MultiplyV16uV16u_V16u = Pipelined<64, 8, 4, WithAlignedY<core::Multiply, zev16u>>;

// 16-by-16-to-32-bit products: two steps of eight elements per block.
using MultiplyV16uV16u_V32u = Straight<16, HalvesJoined<zev16u>>;
using MultiplyV16sV16s_V32s = Straight<16, HalvesJoined<zev16s>>;

} // namespace

ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V8uV8u_V8u, V8uV8u_V8u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V8uV8u_V8u, V8uV8u_V8u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V16uV16u_V16u, V16uV16u_V16u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V16uV16u_V16u, V16uV16u_V16u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V32uV32u_V32u, V32uV32u_V32u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V32uV32u_V32u, V32uV32u_V32u<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V64uV64u_V64u, V64uV64u_V64u<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V64uV64u_V64u, V64uV64u_V64u<core::Subtract>)

ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V32fV32f_V32f, V32fV32f_V32f<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V32fV32f_V32f, V32fV32f_V32f<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V32fV32f_V32f, V32fV32f_V32f<core::Multiply>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Add_V64fV64f_V64f, V64fV64f_V64f<core::Add>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Subtract_V64fV64f_V64f, V64fV64f_V64f<core::Subtract>)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V64fV64f_V64f, V64fV64f_V64f<core::Multiply>)

ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V16uV16u_V16u, MultiplyV16uV16u_V16u)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V16uV16u_V32u, MultiplyV16uV16u_V32u)
ZEVRA_ELEMENTWISE_KERNEL(zevCore_Multiply_V16sV16s_V32s, MultiplyV16sV16s_V32s)

} // namespace zevra::nehalem
