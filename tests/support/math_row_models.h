// SPDX-License-Identifier: BSD-3-Clause
// What each row of the Math dispatch tables computes, and how it walks its arrays: the
// element-by-element model of its arithmetic (tests/support/math_models.h) for the elements it
// does one at a time and for those of its blocks, and its walk, its block and its alignment, as
// its own file states them (ZEVRA_MATH_IMPLEMENTATION, math/walk.h). The kernel test and the long
// sweeps compare every row with these. A row without a line in the table of models below is held
// to the reference's results, those of its export's portable implementation one element at a
// time: a kernel whose results differ needs a model of its arithmetic here.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "library/generations.h"
#include "library/implementations.h"
#include "math/functions.h"
#include "math/walk.h"
#include "measure/math_functions.h"
#include "tests/support/math_models.h"

// The walks that the implementations state, beside them in their generation's namespace; weak,
// so that a generation without an implementation of a function has a null one.
namespace zevra {
#define ZEVRA_DECLARE_WALK(exportName, ...) [[gnu::weak]] extern const math::Walk exportName;
#define ZEVRA_WALK_ADDRESS(exportName, ...) &exportName,
#define ZEVRA_DECLARE_WALKS(generation, ...)                                       \
    namespace generation::walks {                                                  \
    ZEVRA_MATH_FUNCTIONS(ZEVRA_DECLARE_WALK)                                       \
    inline const math::Walk* const all[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_WALK_ADDRESS)}; \
    }
ZEVRA_GENERATIONS(ZEVRA_DECLARE_WALKS)
#undef ZEVRA_DECLARE_WALKS
#undef ZEVRA_WALK_ADDRESS
#undef ZEVRA_DECLARE_WALK
} // namespace zevra

namespace zevra::test {

namespace math_rows {
namespace m = models;
using Model = double(double);

// The models of each row, as plain functions of the input.
inline double expReference(double x) { return m::exponential(x); }
inline double expNehalem(double x) { return m::exponential(x, {.quietsNaNs = true, .overflowsAtMax = true}); }
inline double expSandyBridge(double x) { return m::exponential(x, {.quietsNaNs = true}); }
inline double expBulldozer(double x) { return m::exponential(x, {.quietsNaNs = true, .fused = true}); }
inline double logReference(double x) { return m::logarithm(x); }
inline double logFormA(double x) { return m::logarithm(x, {.form = m::LogRules::formA}); }
inline double logFormB(double x) { return m::logarithm(x, {.form = m::LogRules::formB}); }
inline double logFusedFormA(double x) { return m::logarithm(x, {.form = m::LogRules::formA, .fused = true}); }
inline double logFusedFormB(double x) { return m::logarithm(x, {.form = m::LogRules::formB, .fused = true}); }
inline double sinReference(double x) { return m::sine(x); }
inline double sinFused(double x) { return m::sine(x, true); }
inline double tanReference(double x) { return m::tangent(x); }
inline double tanByReciprocal(double x) { return m::tangentByReciprocal(x); }

} // namespace math_rows

// What a row computes and how it walks the arrays: one element at a time until the input is a
// multiple of `alignment` bytes, then blocks of `block` elements, then one at a time again.
struct RowModel {
    const char* exportName;
    const RowKind* kind;
    std::size_t block, alignment;
    bool partialVectors; // every element in vectors of the blocks' arithmetic, none alone
    math_rows::Model* oneAtATime;
    math_rows::Model* blocks;
};

namespace math_rows {
using namespace ::zevra::rows;

// The models of the rows whose arithmetic is not exactly the reference's one element at a time.
struct ModelLine {
    const char* exportName;
    const RowKind* kind;
    Model* oneAtATime;
    Model* blocks;
};

inline constexpr const char* Exp = "zevMath_Exp_V64f_V64f";
inline constexpr const char* Log = "zevMath_Log_V64f_V64f";
inline constexpr const char* Sin = "zevMath_Sin_V64f_V64f";
inline constexpr const char* Tan = "zevMath_Tan_V64f_V64f";

inline const ModelLine modelLines[] = {
    {Exp, &NehalemSSE4_1, expNehalem, expNehalem},
    {Exp, &BulldozerFMA4, expBulldozer, expBulldozer},
    {Exp, &SandyBridgeAVX, expSandyBridge, expSandyBridge},
    {Exp, &PortableAVX512, expReference, expReference},
    {Exp, &PortableAVX2, expReference, expReference},
    {Exp, &Portable, expReference, expReference},
    {Log, &NehalemSSE4_1, logFormA, logFormA},
    {Log, &SandyBridgeAVX, logFormA, logFormB},
    {Log, &BulldozerFMA4, logFusedFormA, logFusedFormB},
    {Log, &PortableAVX512, logReference, logReference},
    {Log, &PortableAVX2, logReference, logReference},
    {Log, &Portable, logReference, logReference},
    {Sin, &NehalemSSE4_1, sinReference, sinReference},
    {Sin, &SandyBridgeAVX, sinReference, sinReference},
    {Sin, &BulldozerFMA4, sinFused, sinFused},
    {Sin, &PortableAVX512, sinReference, sinReference},
    {Sin, &PortableAVX2, sinReference, sinReference},
    {Sin, &Portable, sinReference, sinReference},
    {Tan, &BulldozerFMA4, tanByReciprocal, tanByReciprocal},
    {Tan, &PortableAVX512, tanReference, tanReference},
    {Tan, &PortableAVX2, tanReference, tanReference},
    {Tan, &Portable, tanReference, tanReference},
};

// The reference's results: the export's portable implementation, one element at a time.
template <measure::MathFunction* portable>
double oneElementOf(double x)
{
    double y;
    portable(&x, &y, 1);
    return y;
}

#define ZEVRA_PORTABLE_MODEL(exportName, ...) oneElementOf<&portable::exportName>,
inline Model* const portableModels[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_PORTABLE_MODEL)};
#undef ZEVRA_PORTABLE_MODEL

// The walk that the implementation of a row's generation states; null if it states none.
inline const math::Walk* walkOf(const RowKind* kind, measure::Function function)
{
    if (!kind)
        return nullptr;
#define ZEVRA_WALKS(g, ...)                  \
    if (kind->generation == &generations::g) \
        return g::walks::all[static_cast<std::size_t>(function)];
    ZEVRA_GENERATIONS(ZEVRA_WALKS)
#undef ZEVRA_WALKS
    return nullptr;
}
} // namespace math_rows

using MathFunction = measure::MathFunction;

// One row of a Math table, with what runs it here: its implementation, or for a Bulldozer row
// its FMA3 twin; null where this machine cannot run it. The model is empty for a row whose
// implementation states no walk.
struct MathRow {
    std::string name; // the export and the row kind
    const RowKind* kind;
    MathFunction* function;
    std::optional<RowModel> model;
};

namespace math_rows {
inline void collect(const measure::MathExport& function, std::vector<MathRow>& into)
{
    for (const DispatchEntry<MathFunction>& row : function.table) {
        const RowKind* kind = row.kind;
        MathRow found{std::string(function.exportName) + ", " + kind->name, kind, row.implementation, std::nullopt};
        if (const math::Walk* walk = walkOf(kind, function.function)) {
            Model* const reference = portableModels[static_cast<std::size_t>(function.function)];
            found.model = RowModel{function.exportName, kind, walk->block, walk->alignment, walk->partialVectors, reference, reference};
            for (const ModelLine& line : modelLines)
                if (kind == line.kind && std::string(function.exportName) == line.exportName) {
                    found.model->oneAtATime = line.oneAtATime;
                    found.model->blocks = line.blocks;
                }
        }
        if (kind == &BulldozerFMA4)
            found.function = measure::thisMachineRuns("fma") ? function.twin : nullptr;
        else if (!measure::runsOnThisMachine(row))
            found.function = nullptr;
        into.push_back(found);
    }
}
} // namespace math_rows

// Every row of every Math table, in table order, the generic rows too.
inline const std::vector<MathRow>& mathRows()
{
    static const std::vector<MathRow> all = [] {
        std::vector<MathRow> result;
        for (const measure::MathExport& function : measure::mathExports)
            math_rows::collect(function, result);
        return result;
    }();
    return all;
}

// Which elements of a call an implementation computes in its blocks: those after the head, up
// to the last whole block, or all of them where every element is in a vector. Otherwise an input
// whose address is not a multiple of 8 never reaches the boundary: every element is done one at
// a time.
struct Phases {
    std::size_t head, blocked;
    bool inBlock(std::size_t i) const { return i >= head && i < head + blocked; }
};

inline Phases phasesOf(const void* x, std::size_t length, const RowModel& model)
{
    const uintptr_t address = uintptr_t(x);
    if (model.partialVectors)
        return {0, length};
    if (address % 8 != 0)
        return {length, 0};
    const std::size_t head = std::min(length, (model.alignment - address % model.alignment) % model.alignment / 8);
    return {head, (length - head) / model.block * model.block};
}

// Bit for bit, with one freedom: where the Bulldozer tangent's reciprocal division gets a NaN
// (from a NaN, an infinite or a huge input), its residual multiplies that NaN by its negation,
// and which of two NaNs an operation gives is not fixed. The payload is the same either way.
inline bool sameResult(const RowModel& model, uint64_t got, uint64_t wanted)
{
    if (got == wanted)
        return true;
    const auto isNaN = [](uint64_t b) { return (b & ~models::toBits(-0.0)) > 0x7FF0000000000000; };
    return model.blocks == math_rows::tanByReciprocal && isNaN(got) && isNaN(wanted) && ((got ^ wanted) << 1) == 0;
}

} // namespace zevra::test
