// SPDX-License-Identifier: BSD-3-Clause
// The element-wise kernels of binary functions, written once over a lanes type (simd/): the three
// phases every such kernel walks, the loop shapes of its vector phase, and the steps of vector
// work that any lanes type's registers do alike. A generation's kernel is then one line that
// names its loop shape, block and step (core/nehalem/elementwise_sse2.cpp, for one), as its Math
// and reduction kernels are.
//
// Three phases: single elements until the step's alignment target (result or y) sits on the
// boundary of the step's registers, whole blocks in vectors, then the remaining elements one by
// one. The single elements are computed by core/element_ops.h, exactly as the portable loop
// computes them, and the vector work gives the same bits lane by lane, so no result depends on
// where the blocks start.
//
// This header is compiled into files built for different instruction sets. Everything in it lives
// in the namespace of the file's instruction sets (base/target.h), so that no out-of-line copy
// built for one instruction set can be merged by the linker into a kernel that must run without it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "base/inline.h"
#include "base/memory.h"
#include "core/element_ops.h"
#include "zevra.h"

namespace zevra::core::inline ZEVRA_TARGET {

// One packed operation of the portable arithmetic on the lanes of T, in the given lanes type: its
// floating-point operations, which every lanes type has, or its integer lanes of T.
template <class Lanes, class Operation, class T>
ZEVRA_ALWAYS_INLINE typename Lanes::template Register<T> packed(typename Lanes::template Register<T> a,
                                                               typename Lanes::template Register<T> b)
{
    constexpr bool floating = std::is_floating_point_v<T>;
    if constexpr (std::is_same_v<Operation, Add>) {
        if constexpr (floating)
            return Lanes::add(a, b);
        else
            return Lanes::template add<T>(a, b);
    } else if constexpr (std::is_same_v<Operation, Subtract>) {
        if constexpr (floating)
            return Lanes::sub(a, b);
        else
            return Lanes::template sub<T>(a, b);
    } else {
        static_assert(std::is_same_v<Operation, Multiply>);
        if constexpr (floating)
            return Lanes::mul(a, b);
        else
            return Lanes::template mul<T>(a, b);
    }
}

// -- Vector work per register (the steps of the loop shapes) -----------------------------------
//
// A step names its operation, its element types, the array it brings to its registers' boundary
// before the vector loop (`target`, `alignment` bytes) and the elements per register.

enum class AlignmentTarget { result, y };

// Straight loops: a register of x and of y loaded unaligned, one packed operation, an aligned
// store. Where Out is wider than In (the widening Add and Subtract), half a register of each
// input is widened in the load (Lanes::loadWidened) and the operation is in the output's width.
template <class Lanes, class Operation_, class In, class Out = In>
struct SameWidth {
    using Operation = Operation_;
    using Input = In;
    using Output = Out;
    using Register = typename Lanes::template Register<Out>;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t alignment = sizeof(Register);
    static constexpr std::size_t elements = Lanes::template lanesOf<Out>;
    struct Operands {
        Register x, y;
    };

    ZEVRA_ALWAYS_INLINE static Register loadOne(const In* p)
    {
        if constexpr (std::is_same_v<In, Out>)
            return Lanes::loadUnaligned(p);
        else
            return Lanes::template loadWidened<In, Out>(p);
    }
    ZEVRA_ALWAYS_INLINE static Operands load(const In* x, const In* y) { return {loadOne(x), loadOne(y)}; }
    ZEVRA_ALWAYS_INLINE static void store(Out* result, Operands in)
    {
        Lanes::storeAligned(result, packed<Lanes, Operation, Out>(in.x, in.y));
    }
};

template <class Lanes, class Operation, class In, class Out>
using Widened = SameWidth<Lanes, Operation, In, Out>;

// Pipelined loops: x loaded unaligned, y the aligned memory operand of the arithmetic instruction
// itself (ADDPS, MULPD, PMULLW, PMULLD, ...), result stored unaligned.
template <class Lanes, class Operation_, class T>
struct WithAlignedY {
    using Operation = Operation_;
    using Input = T;
    using Output = T;
    using Register = typename Lanes::template Register<T>;
    static constexpr AlignmentTarget target = AlignmentTarget::y;
    static constexpr std::size_t alignment = sizeof(Register);
    static constexpr std::size_t elements = Lanes::template lanesOf<T>;

    ZEVRA_ALWAYS_INLINE static Register load(const T* x) { return Lanes::loadUnaligned(x); }
    ZEVRA_ALWAYS_INLINE static Register combine(Register x, const T* y)
    {
        return packed<Lanes, Operation, T>(x, Lanes::loadAligned(y));
    }
    ZEVRA_ALWAYS_INLINE static void store(T* result, Register value) { Lanes::storeUnaligned(result, value); }
};

// -- Loop shapes -------------------------------------------------------------------------------
//
// Each shape runs its vector phase over whole blocks of Block elements, advancing the three
// pointers and counting down length as it goes; it leaves fewer than Block elements. Every
// element of x and y is read before the result at its own index is written, so a result that is
// x itself or y itself gives the portable results.

// Each round loads all its inputs, computes, and stores all its results before the next begins.
template <std::size_t Block, class Step_>
struct Straight {
    using Step = Step_;
    using Input = typename Step::Input;
    using Output = typename Step::Output;
    static constexpr std::size_t steps = Block / Step::elements;
    static_assert(steps * Step::elements == Block && steps >= 2);
    static_assert(Step::target == AlignmentTarget::result, "straight loops store aligned");

    ZEVRA_ALWAYS_INLINE static void run(const Input*& x, const Input*& y, Output*& result, zevSize& length)
    {
        constexpr std::size_t e = Step::elements;
        for (; length >= Block; x += Block, y += Block, result += Block, length -= Block) {
            typename Step::Operands in[steps];
            ZEVRA_EACH_REGISTER
            for (std::size_t s = 0; s < steps; ++s)
                in[s] = Step::load(x + s * e, y + s * e);
            ZEVRA_EACH_REGISTER
            for (std::size_t s = 0; s < steps; ++s)
                Step::store(result + s * e, in[s]);
        }
    }
};

// Software-pipelined over Registers registers: a block is one value of x per register. The
// prologue loads x of the first block into all registers and combines the first Ahead of them
// with y. Each round finishes the remaining registers of its block, then stores the block
// register by register, reloading each freed register with x of the next block and combining the
// first Ahead of those at once, so that the loads and the arithmetic of the next block overlap
// the stores of this one. A round runs only when the next block exists in full; the epilogue
// finishes and stores the last block.
template <std::size_t Block, std::size_t Registers, std::size_t Ahead, class Step_>
struct Pipelined {
    using Step = Step_;
    using Input = typename Step::Input;
    using Output = typename Step::Output;
    static_assert(Block == Registers * Step::elements && 0 < Ahead && Ahead < Registers);

    ZEVRA_ALWAYS_INLINE static void run(const Input*& x, const Input*& y, Output*& result, zevSize& length)
    {
        constexpr std::size_t e = Step::elements;
        if (length < Block)
            return;
        typename Step::Register r[Registers];

        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Registers; ++i)
            r[i] = Step::load(x + i * e);
        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Ahead; ++i)
            r[i] = Step::combine(r[i], y + i * e);

        for (; length >= 2 * Block; x += Block, y += Block, result += Block, length -= Block) {
            ZEVRA_EACH_REGISTER
            for (std::size_t i = Ahead; i < Registers; ++i)
                r[i] = Step::combine(r[i], y + i * e);
            ZEVRA_EACH_REGISTER
            for (std::size_t i = 0; i < Registers; ++i) {
                Step::store(result + i * e, r[i]);
                r[i] = Step::load(x + Block + i * e);
                if (i < Ahead)
                    r[i] = Step::combine(r[i], y + Block + i * e);
            }
        }

        ZEVRA_EACH_REGISTER
        for (std::size_t i = Ahead; i < Registers; ++i)
            r[i] = Step::combine(r[i], y + i * e);
        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Registers; ++i)
            Step::store(result + i * e, r[i]);
        x += Block;
        y += Block;
        result += Block;
        length -= Block;
    }
};

// -- The three phases --------------------------------------------------------------------------

// One element of the peel or tail loop, with the arithmetic of the portable implementation. The
// arrays may sit at any address, so the element is moved as bytes.
template <class Operation, class In, class Out>
ZEVRA_ALWAYS_INLINE void scalarStep(const In*& x, const In*& y, Out*& result)
{
    unalignedStore(result, Operation::apply(widen<Out>(unalignedLoad(x)), widen<Out>(unalignedLoad(y))));
    ++x;
    ++y;
    ++result;
}

template <class Loop>
ZEVRA_ALWAYS_INLINE zevStatus threePhases(const typename Loop::Input* x, const typename Loop::Input* y,
                                          typename Loop::Output* result, zevSize length)
{
    using Step = typename Loop::Step;
    using Operation = typename Step::Operation;

    // A target whose address is not a multiple of its element size never reaches a boundary;
    // this loop then does every element.
    for (; length != 0 &&
           !isAligned(Step::target == AlignmentTarget::y ? static_cast<const void*>(y) : result, Step::alignment);
         --length)
        scalarStep<Operation>(x, y, result);

    Loop::run(x, y, result, length);

    for (; length != 0; --length)
        scalarStep<Operation>(x, y, result);
    return zevStatusOk;
}

} // namespace zevra::core::inline ZEVRA_TARGET

// Defines the kernel `name` in the current namespace as the three phases around the vector loop
// given after it (a loop shape over a step).
#define ZEVRA_ELEMENTWISE_KERNEL(name, ...)                                                          \
    zevStatus name(const __VA_ARGS__::Input* x, const __VA_ARGS__::Input* y, __VA_ARGS__::Output* result, \
                   zevSize length)                                                                    \
    {                                                                                                 \
        return ::zevra::core::threePhases<__VA_ARGS__>(x, y, result, length);                         \
    }
