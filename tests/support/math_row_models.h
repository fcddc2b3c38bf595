// What each row of the dispatch tables of exp, log, sin and tan computes, and how it walks its
// arrays: the element-by-element model of its arithmetic (tests/support/math_models.h) for the
// elements it does one at a time and for those of its blocks, its block and its alignment. The
// kernel test and the long sweeps compare every row with these; a new row needs a line in the
// table below before either passes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/fma3_twins.h"
#include "tests/support/math_models.h"
#include "tests/support/this_machine.h"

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

inline constexpr const char* Exp = "zevMath_Exp_V64f_V64f";
inline constexpr const char* Log = "zevMath_Log_V64f_V64f";
inline constexpr const char* Sin = "zevMath_Sin_V64f_V64f";
inline constexpr const char* Tan = "zevMath_Tan_V64f_V64f";
} // namespace math_rows

// What a row computes and how it walks the arrays: one element at a time until the input is a
// multiple of `alignment` bytes, then blocks of `block` elements, then one at a time again.
struct RowModel {
    const char* exportName;
    const RowKind* kind;
    std::size_t block, alignment;
    math_rows::Model* oneAtATime;
    math_rows::Model* blocks;
};

namespace math_rows {
using namespace ::zevra::rows;
inline const RowModel rowModels[] = {
    {Exp, &NehalemSSE4_1, 16, 16, expNehalem, expNehalem},
    {Exp, &BulldozerFMA4, 20, 32, expBulldozer, expBulldozer},
    {Exp, &SandyBridgeAVX, 32, 32, expSandyBridge, expSandyBridge},
    {Exp, &PortableAVX2, 48, 32, expReference, expReference},
    {Exp, &Portable, 20, 16, expReference, expReference},
    {Log, &NehalemSSE4_1, 16, 16, logFormA, logFormA},
    {Log, &SandyBridgeAVX, 32, 32, logFormA, logFormB},
    {Log, &BulldozerFMA4, 24, 32, logFusedFormA, logFusedFormB},
    {Log, &PortableAVX2, 28, 32, logReference, logReference},
    {Log, &Portable, 14, 16, logReference, logReference},
    {Sin, &NehalemSSE4_1, 10, 32, sinReference, sinReference},
    {Sin, &SandyBridgeAVX, 20, 32, sinReference, sinReference},
    {Sin, &BulldozerFMA4, 20, 32, sinFused, sinFused},
    {Sin, &PortableAVX2, 24, 32, sinReference, sinReference},
    {Sin, &Portable, 12, 16, sinReference, sinReference},
    {Tan, &BulldozerFMA4, 20, 32, tanByReciprocal, tanByReciprocal},
    {Tan, &PortableAVX2, 24, 32, tanReference, tanReference},
    {Tan, &Portable, 12, 16, tanReference, tanReference},
};
} // namespace math_rows
using math_rows::rowModels;

using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);

// One row of a Math table, with what runs it here: its implementation, or for a Bulldozer row
// its FMA3 twin; null where this machine cannot run it. model is null for a row of no line above.
struct MathRow {
    std::string name; // the export and the row kind
    const RowKind* kind;
    MathFunction* function;
    const RowModel* model;
};

namespace math_rows {
template <class Function>
void collect(const char* exportName, const DispatchEntry<Function>* table, Function* twin, std::vector<MathRow>& into)
{
    for (const DispatchEntry<Function>* row = table;; ++row) {
        const RowKind* kind = rowKindOf(*row);
        MathRow found{std::string(exportName) + ", " + (kind ? kind->name : "an unknown kind of row"), kind,
                      row->implementation, nullptr};
        for (const RowModel& model : rowModels)
            if (kind == model.kind && std::string(exportName) == model.exportName)
                found.model = &model;
        if (kind == &BulldozerFMA4)
            found.function = thisMachineRuns("fma") ? twin : nullptr;
        else if (!runsOnThisMachine(*row))
            found.function = nullptr;
        into.push_back(found);
        if (isGenericRow(*row))
            break;
    }
}
} // namespace math_rows

// Every row of the four tables, in table order, the generic rows too.
inline const std::vector<MathRow>& mathRows()
{
    static const std::vector<MathRow> all = [] {
        std::vector<MathRow> result;
        namespace t = tables;
        namespace twins = bulldozer_fma3;
        math_rows::collect(math_rows::Exp, t::zevMath_Exp_V64f_V64f, twins::zevMath_Exp_V64f_V64f, result);
        math_rows::collect(math_rows::Log, t::zevMath_Log_V64f_V64f, twins::zevMath_Log_V64f_V64f, result);
        math_rows::collect(math_rows::Sin, t::zevMath_Sin_V64f_V64f, twins::zevMath_Sin_V64f_V64f, result);
        math_rows::collect(math_rows::Tan, t::zevMath_Tan_V64f_V64f, twins::zevMath_Tan_V64f_V64f, result);
        return result;
    }();
    return all;
}

// Which elements of a call an implementation computes in its blocks: those after the head, up
// to the last whole block. An input whose address is not a multiple of 8 never reaches the
// boundary: every element is done one at a time.
struct Phases {
    std::size_t head, blocked;
    bool inBlock(std::size_t i) const { return i >= head && i < head + blocked; }
};

inline Phases phasesOf(const void* x, std::size_t length, const RowModel& model)
{
    const uintptr_t address = uintptr_t(x);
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
