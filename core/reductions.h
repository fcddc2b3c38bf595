// SPDX-License-Identifier: BSD-3-Clause
// The reduction kernels, written once: DotProduct and SumSquares over eight accumulators of L
// lanes, for every lanes type (simd/). Each kernel is one line in its generation's folder that
// names its lanes type and its Shape: where x is aligned, how the vector loop adds a term, and
// where the elements after the last block go. Those are all that the kernels' results depend on.
//
// The order in which the terms are added, which decides the bits of the result:
//
// - Accumulators A0 to A7 of L lanes each, every lane +0.0. Element j * L + l of a block of
//   8 * L elements feeds lane l of Aj.
// - Peel: until x reaches the alignment, each term (the product rounded) is added to lane 0 of A0.
//   An x whose address is not a multiple of the element size never gets there, so its every term
//   goes to lane 0 of A0, in index order: the portable result.
// - Blocks: each lane adds its term, either rounded first (MULPS then ADDPS) or fused with the
//   addition into one rounding (FMA4's VFMADDPS).
// - Tail, fewer elements than a block: their terms (products rounded) are added one by one, to
//   lane 0 of A0 before the accumulators are combined, or to the combined sum after.
// - Combination: A0 + A1, A2 + A3, A4 + A5, A6 + A7; then A0 + A2, A4 + A6; then A0 + A4; a 256-bit
//   register folds its upper half onto its lower (lane l + lane l + L/2); then the lanes left,
//   (0 + 1) + (2 + 3) by two HADDPS, or 0 + 1 by one HADDPD.
//
// The peel and the tail are never fused, also in the kernels whose blocks are: C arithmetic,
// which -ffp-contract=off keeps from being contracted.
//
// This header is compiled into files built for different instruction sets. Everything in it lives
// in the namespace of the file's instruction sets (see simd/sse2.h), but for the macros.
#pragma once

#include <cstddef>

#include "base/computational_exports.h"
#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra::core::inline ZEVRA_TARGET {

// How the vector loop adds a term to its accumulator lane.
enum class Step {
    rounded, // the product rounded to the element format, then the sum rounded
    fused,   // a * b + c with one rounding: the lanes type's mulAdd must be fused
};

// Where the elements after the last block go.
enum class Tail {
    beforeCombination, // into lane 0 of A0, before the accumulators are combined
    afterCombination,  // into the combined sum
};

// What distinguishes one reduction kernel from another of the same lanes type.
struct Shape {
    std::size_t alignment; // bytes, the register width: the peel brings x there; 0, no peel
    Step step;
    Tail tail;
};

// DotProduct multiplies x by y; SumSquares multiplies x by itself.
enum class Term { product, square };

template <class Lanes, Shape shape, Term term>
struct Reduction {
    static constexpr std::size_t accumulators = 8;
    static_assert(shape.step == Step::rounded || Lanes::fused, "a fused step needs a fused mulAdd");

    template <class T>
    ZEVRA_ALWAYS_INLINE static T reduce(const T* x, const T* y, zevSize length)
    {
        using R = typename Lanes::template Register<T>;
        constexpr std::size_t L = Lanes::template lanesOf<T>, block = accumulators * L;
        static_assert(shape.alignment == 0 || shape.alignment == L * sizeof(T), "the loads of x are aligned loads");

        R a[accumulators];
        ZEVRA_EACH_REGISTER
        for (std::size_t j = 0; j < accumulators; ++j)
            a[j] = Lanes::template zero<T>();

        // The alignment as a constant of its own: an unoptimised build would otherwise read it from
        // the template argument's object, which every object file that uses it defines as a weak
        // symbol.
        constexpr std::size_t alignment = shape.alignment;
        if constexpr (alignment != 0)
            for (; length != 0 && !isAligned(x, alignment); ++x, ++y, --length)
                a[0] = Lanes::addToFirstLane(a[0], scalarTerm(x, y));

        if (length >= block)
            blocks(x, y, length, a);

        if constexpr (shape.tail == Tail::beforeCombination) {
            for (; length != 0; ++x, ++y, --length)
                a[0] = Lanes::addToFirstLane(a[0], scalarTerm(x, y));
            return combine<T>(a);
        } else {
            T sum = combine<T>(a);
            for (; length != 0; ++x, ++y, --length)
                sum = sum + scalarTerm(x, y);
            return sum;
        }
    }

private:
    // The term of one element, the product rounded. The arrays may sit at any address.
    template <class T>
    ZEVRA_ALWAYS_INLINE static T scalarTerm(const T* x, const T* y)
    {
        const T a = unalignedLoad(x);
        return term == Term::square ? a * a : a * unalignedLoad(y);
    }

    // Past the peel, every vector access to x is aligned; without a peel (one lane), none need be.
    template <class T>
    ZEVRA_ALWAYS_INLINE static auto loadX(const T* x)
    {
        if constexpr (shape.alignment != 0)
            return Lanes::loadAligned(x);
        else
            return Lanes::loadUnaligned(x);
    }

    // What a register of a block is loaded with: y, which x joins as the memory operand of the
    // multiplication, or x itself to be squared.
    template <class T>
    ZEVRA_ALWAYS_INLINE static auto load(const T* x, const T* y)
    {
        if constexpr (term == Term::product)
            return Lanes::loadUnaligned(y);
        else
            return loadX(x);
    }

    // The rounded step's product: the register becomes its term.
    template <class T, class R>
    ZEVRA_ALWAYS_INLINE static R multiply(R v, const T* x)
    {
        if constexpr (term == Term::product)
            return Lanes::mul(v, loadX(x));
        else
            return Lanes::mul(v, v);
    }

    // Adds a register's term to its accumulator: the product already rounded, or fused here.
    template <class T, class R>
    ZEVRA_ALWAYS_INLINE static R accumulate(R a, R v, const T* x)
    {
        if constexpr (shape.step == Step::rounded)
            return Lanes::add(a, v);
        else if constexpr (term == Term::product)
            return Lanes::mulAdd(v, loadX(x), a);
        else
            return Lanes::mulAdd(v, v, a);
    }

    // Whole blocks, software-pipelined over two: the prologue loads the first block and, for a
    // rounded product, multiplies its first `ahead` registers. Each round multiplies the rest of
    // its block, then adds the block register by register while loading the next block into the
    // registers it frees and multiplying the first `ahead` of them. A round runs only when the
    // next block exists in full; the epilogue adds the last block. Each accumulator thus receives
    // its terms block by block, whatever the overlap.
    //
    // The barrier after each reload keeps it after the addition that frees its register: clang
    // would otherwise load the whole next block first, into registers of its own, and with the
    // eight accumulators run out of the sixteen and spill in the loop.
    template <class T, class R>
    ZEVRA_ALWAYS_INLINE static void blocks(const T*& x, const T*& y, zevSize& length, R (&a)[accumulators])
    {
        constexpr std::size_t L = Lanes::template lanesOf<T>, block = accumulators * L;
        constexpr bool rounded = shape.step == Step::rounded;
        constexpr std::size_t ahead = rounded && term == Term::product ? 4 : 0;
        R v[accumulators];

        ZEVRA_EACH_REGISTER
        for (std::size_t j = 0; j < accumulators; ++j)
            v[j] = load(x + j * L, y + j * L);
        ZEVRA_EACH_REGISTER
        for (std::size_t j = 0; j < ahead; ++j)
            v[j] = multiply(v[j], x + j * L);

        for (; length >= 2 * block; x += block, y += block, length -= block) {
            if constexpr (rounded) {
                ZEVRA_EACH_REGISTER
                for (std::size_t j = ahead; j < accumulators; ++j)
                    v[j] = multiply(v[j], x + j * L);
            }
            ZEVRA_EACH_REGISTER
            for (std::size_t j = 0; j < accumulators; ++j) {
                a[j] = accumulate(a[j], v[j], x + j * L);
                v[j] = load(x + block + j * L, y + block + j * L);
                Lanes::barrier(v[j]);
                if (j < ahead)
                    v[j] = multiply(v[j], x + block + j * L);
            }
        }

        if constexpr (rounded) {
            ZEVRA_EACH_REGISTER
            for (std::size_t j = ahead; j < accumulators; ++j)
                v[j] = multiply(v[j], x + j * L);
        }
        ZEVRA_EACH_REGISTER
        for (std::size_t j = 0; j < accumulators; ++j)
            a[j] = accumulate(a[j], v[j], x + j * L);
        x += block;
        y += block;
        length -= block;
    }

    // The accumulators in pairs, then the lanes of A0.
    template <class T, class R>
    ZEVRA_ALWAYS_INLINE static T combine(R (&a)[accumulators])
    {
        a[0] = Lanes::add(a[0], a[1]);
        a[2] = Lanes::add(a[2], a[3]);
        a[4] = Lanes::add(a[4], a[5]);
        a[6] = Lanes::add(a[6], a[7]);
        a[0] = Lanes::add(a[0], a[2]);
        a[4] = Lanes::add(a[4], a[6]);
        a[0] = Lanes::add(a[0], a[4]);
        return acrossLanes<Lanes, T>(a[0]);
    }

    template <class Of, class T, class R>
    ZEVRA_ALWAYS_INLINE static T acrossLanes(R v)
    {
        constexpr std::size_t L = Of::template lanesOf<T>;
        if constexpr (L * sizeof(T) == 32) {
            using Half = typename Of::Half;
            return acrossLanes<Half, T>(Half::add(Of::lowerHalf(v), Of::upperHalf(v)));
        } else if constexpr (L == 4) {
            const R pairs = Of::horizontalAdd(v, v); // 0 + 1, 2 + 3, 0 + 1, 2 + 3
            return Of::firstLane(Of::horizontalAdd(pairs, pairs));
        } else if constexpr (L == 2) {
            return Of::firstLane(Of::horizontalAdd(v, v));
        } else {
            static_assert(L == 1);
            return v;
        }
    }
};

// A kernel: its lanes type and its shape; the element type comes with the arrays. The result is
// stored once, at the end, at whatever address it lies.
template <class Lanes, Shape shape, class T>
ZEVRA_ALWAYS_INLINE zevStatus dotProduct(const T* x, const T* y, T* result, zevSize length)
{
    unalignedStore(result, Reduction<Lanes, shape, Term::product>::reduce(x, y, length));
    return zevStatusOk;
}

template <class Lanes, Shape shape, class T>
ZEVRA_ALWAYS_INLINE zevStatus sumSquares(const T* x, T* result, zevSize length)
{
    unalignedStore(result, Reduction<Lanes, shape, Term::square>::reduce(x, x, length));
    return zevStatusOk;
}

// The element type of a reduction, from its export's declaration.
template <class Function>
struct ReductionOf;
template <class T>
struct ReductionOf<zevStatus(const T*, const T*, T*, zevSize)> {
    using Element = T;
};
template <class T>
struct ReductionOf<zevStatus(const T*, T*, zevSize)> {
    using Element = T;
};

} // namespace zevra::core::inline ZEVRA_TARGET

// Defines the reduction kernel `name` in the current namespace: its operation as the export table
// names it (DotProduct or SumSquares), in the lanes type Lanes with the shape `shape`.
#define ZEVRA_REDUCTION_KERNEL(name, operation, Lanes, shape) \
    ZEVRA_REDUCTION_KERNEL_##operation(name, ::zevra::core::ReductionOf<decltype(::name)>::Element, Lanes, shape)
#define ZEVRA_REDUCTION_KERNEL_DotProduct(name, T, Lanes, shape)                    \
    zevStatus name(const T* x, const T* y, T* result, zevSize length)                \
    {                                                                                \
        return ::zevra::core::dotProduct<Lanes, shape>(x, y, result, length);       \
    }
#define ZEVRA_REDUCTION_KERNEL_SumSquares(name, T, Lanes, shape)    \
    zevStatus name(const T* x, T* result, zevSize length)            \
    {                                                                \
        return ::zevra::core::sumSquares<Lanes, shape>(x, result, length); \
    }

// Defines all four reduction kernels of the export table in the current namespace, in the lanes
// type Lanes: the dot products with the shape `dotProducts`, the sums of squares with
// `sumsOfSquares`.
#define ZEVRA_REDUCTION_KERNELS(Lanes, dotProducts, sumsOfSquares)                          \
    using ReductionLanes = Lanes;                                                          \
    constexpr ::zevra::core::Shape DotProductShape = dotProducts, SumSquaresShape = sumsOfSquares; \
    ZEVRA_REDUCTION_EXPORTS(ZEVRA_DEFINE_REDUCTION_KERNEL)
#define ZEVRA_DEFINE_REDUCTION_KERNEL(name, family, operation, ...) \
    ZEVRA_REDUCTION_KERNEL(name, operation, ReductionLanes, operation##Shape)
