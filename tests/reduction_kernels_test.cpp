// SPDX-License-Identifier: BSD-3-Clause
// The reduction kernels against the model of their order of accumulation
// (tests/support/reduction_models.h), bit for bit: every length up to three blocks and a peel,
// every offset of x within 32 bytes, random data, special values, arrays against guard pages.
// Then the sums whose results tell the kernels apart, the kernels' rows, and the kernels that
// recorded processors get. The Bulldozer kernels run as their FMA3 twins.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/memory.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "library/implementations.h"
#include "measure/fma3_twins.h"
#include "tests/support/guarded_memory.h"
#include "tests/support/recorded.h"
#include "tests/support/reduction_models.h"
#include "measure/this_machine.h"
#include "tests/support/values.h"

namespace zevra::test::reductions {
void PrintTo(const Kernel& kernel, std::ostream* out) { *out << kernel.exportName << " " << kernel.kind->name; }
} // namespace zevra::test::reductions

namespace {
using namespace zevra::test;
using namespace zevra::rows;
using namespace zevra::test::reductions;
using zevra::RowKind;

template <class T>
std::string show(T value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (bits 0x%llx)", double(value), static_cast<unsigned long long>(bitsOf(value)));
    return text;
}

template <class T>
void copyInto(std::span<T> array, std::span<const T> values)
{
    if (!values.empty())
        std::memcpy(array.data(), values.data(), array.size_bytes());
}

// One call against guard pages: x and y at their offsets within 32 bytes, the result at its own
// offset, every byte around them checked afterwards.
template <class T>
class Placements {
public:
    Placements(const std::string& name, Reduction<T> reduction, const Order& order)
        : name_(name), reduction_(reduction), order_(order)
    {
    }

    // Whether the kernel gave the model's bits and touched nothing but its result.
    bool check(std::span<const T> x, std::span<const T> y, std::size_t xOffset, std::size_t yOffset, std::size_t resultOffset,
               Side side)
    {
        const bool squares = reduction_.squares != nullptr;
        const std::span<T> xArray = xBuffer_.place<T>(x.size(), xOffset, side, 32);
        const std::span<T> yArray = squares ? xArray : yBuffer_.place<T>(y.size(), yOffset, side, 32);
        const std::span<T> result = resultBuffer_.place<T>(1, resultOffset, side);
        copyInto(xArray, x);
        if (!squares)
            copyInto(yArray, y);
        touchedEnd_ |= side == Side::end && xBuffer_.touchesGuard(Side::end);

        const T wanted = modelSum(x, squares ? x : y, reinterpret_cast<std::uintptr_t>(xArray.data()), order_);
        describeCrash("%s, length %zu, offsets x %zu y %zu result %zu, against the %s guard", name_.c_str(), x.size(), xOffset,
                      yOffset, resultOffset, side == Side::start ? "start" : "end");
        const zevStatus status = reduction_(xArray.data(), yArray.data(), result.data(), x.size());
        const T actual = zevra::unalignedLoad(result.data());

        std::string where = name_ + ", length " + std::to_string(x.size()) + ", offsets x " + std::to_string(xOffset) +
                            " y " + std::to_string(yOffset) + " result " + std::to_string(resultOffset) + ", against the " +
                            (side == Side::start ? "start" : "end") + " guard";
        if (status != zevStatusOk) {
            ADD_FAILURE() << where << ": status " << status;
            return false;
        }
        if (bitsOf(actual) != bitsOf(wanted)) {
            ADD_FAILURE() << where << ": " << show(actual) << ", the model's order gives " << show(wanted);
            return false;
        }
        const bool inputsKept = std::memcmp(xArray.data(), x.data(), x.size_bytes()) == 0 &&
                                (squares || std::memcmp(yArray.data(), y.data(), y.size_bytes()) == 0);
        if (!inputsKept || !xBuffer_.untouchedOutside() || (!squares && !yBuffer_.untouchedOutside()) ||
            !resultBuffer_.untouchedOutside()) {
            ADD_FAILURE() << where << ": memory other than the result was written";
            return false;
        }
        return true;
    }

    // Whether some call since the last reset had x's last element against the trailing guard.
    bool touchedEnd() const { return touchedEnd_; }
    void resetTouchedEnd() { touchedEnd_ = false; }

private:
    const std::string name_;
    const Reduction<T> reduction_;
    const Order order_;
    bool touchedEnd_ = false;
    GuardedBuffer xBuffer_, yBuffer_, resultBuffer_;
};

// The longest peel: one element short of the alignment.
template <class T>
std::size_t longestPeel(const Order& order)
{
    return order.alignment == 0 ? 0 : order.alignment / sizeof(T) - 1;
}

class ReductionKernel : public ::testing::TestWithParam<Kernel> {
protected:
    void SetUp() override
    {
        row_ = findRow(GetParam().exportName, GetParam().kind);
        ASSERT_NE(row_, nullptr) << "no row of this kind in the table";
        if (!row_->runsHere)
            GTEST_SKIP() << row_->lacking;
    }

    // Calls f with the kernel as a Reduction of its element type.
    template <class F>
    void withKernel(F f) const
    {
        std::visit([&](auto* function) { f(asReduction(function)); }, row_->function);
    }

    std::string name() const { return GetParam().exportName + std::string(" ") + GetParam().kind->name; }

    const Row* row_ = nullptr;
};

TEST_P(ReductionKernel, AddsInItsOrderAtEveryLengthAndAlignment)
{
    withKernel([&](auto reduction) {
        using T = typename decltype(reduction)::Element;
        const Order& order = GetParam().order;
        const std::size_t longest = 3 * 8 * order.lanes + longestPeel<T>(order) + 1, pool = 4 * longest;
        const std::vector<T> xs = ordinaryValues<T>(pool, 11), ys = ordinaryValues<T>(pool, 12);
        Placements<T> placements(name(), reduction, order);
        for (std::size_t length = 0; length <= longest; ++length) {
            const std::size_t from = length * 37 % (pool - length);
            const std::span<const T> x(xs.data() + from, length), y(ys.data() + from, length);
            placements.resetTouchedEnd();
            for (const Side side : {Side::start, Side::end})
                for (std::size_t xOffset = 0; xOffset < 32; ++xOffset)
                    if (!placements.check(x, y, xOffset, (7 * xOffset + length + 3) % 32, (xOffset + length) % 16, side))
                        return;
            if (length != 0) {
                ASSERT_TRUE(placements.touchedEnd()) << "length " << length;
            }
        }
    });
}

// One special value among ordinary ones, at every position of a length that has a peel, blocks
// and a tail: NaNs keep their payload, quieted, infinities their sign, through every path. Two
// infinities of opposite signs make the default NaN; a sum of negative zeros is +0.0.
TEST_P(ReductionKernel, SpecialValuesFollowTheSameOrder)
{
    withKernel([&](auto reduction) {
        using T = typename decltype(reduction)::Element;
        using Limits = std::numeric_limits<T>;
        const Order& order = GetParam().order;
        const std::size_t length = 2 * 8 * order.lanes + longestPeel<T>(order) + 3;
        const std::vector<T> xs = ordinaryValues<T>(length, 21), ys = ordinaryValues<T>(length, 22);
        const std::array<T, 4> specials = specialValues<T>();
        Placements<T> placements(name(), reduction, order);
        for (const std::size_t offset : {0, 8}) {
            for (std::size_t at = 0; at < length; ++at)
                for (const T special : specials) {
                    std::vector<T> x = xs;
                    x[at] = special;
                    if (!placements.check(std::span<const T>(x), std::span<const T>(ys), offset, 4, 0, Side::start))
                        return;
                }
            std::vector<T> x = xs;
            x[1] = Limits::infinity();
            x[length - 2] = -Limits::infinity();
            const std::vector<T> ones(length, T(1)), negativeZeros(length, -T(0));
            if (!placements.check(std::span<const T>(x), std::span<const T>(ones), offset, 4, 0, Side::start) ||
                !placements.check(std::span<const T>(negativeZeros), std::span<const T>(ones), offset, 4, 0, Side::start))
                return;
        }
    });
}

// Many rounds of the vector loop: the same bits on every call, and the model's.
TEST_P(ReductionKernel, GivesTheSameBitsEveryTimeOverManyBlocks)
{
    withKernel([&](auto reduction) {
        using T = typename decltype(reduction)::Element;
        const std::size_t length = 3000;
        const std::vector<T> x = ordinaryValues<T>(length, 31), y = ordinaryValues<T>(length, 32);
        const T wanted = modelSum<T>(x, reduction.squares ? x : y, reinterpret_cast<std::uintptr_t>(x.data()), GetParam().order);
        for (int call = 0; call < 3; ++call) {
            T result = T(-1);
            reduction(x.data(), y.data(), &result, length);
            ASSERT_EQ(bitsOf(result), bitsOf(wanted)) << "call " << call << ": " << show(result) << ", the model " << show(wanted);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Kernels, ReductionKernel, ::testing::ValuesIn(kernels),
                         [](const ::testing::TestParamInfo<Kernel>& info) {
                             std::string name = std::string(info.param.exportName) + "_" + info.param.kind->name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The tables hold exactly the kernels above, in that order, each ahead of its generic row.
TEST(ReductionTables, HoldTheKernelsInTableOrder)
{
    std::vector<std::string> tuned, listed;
    for (const Row& row : reductionRows())
        if (row.kind != &Portable)
            tuned.push_back(row.exportName + " " + row.kind->name);
    for (const Kernel& kernel : kernels)
        listed.push_back(kernel.exportName + std::string(" ") + kernel.kind->name);
    EXPECT_EQ(tuned, listed);
}

// -- Sums whose results tell the kernels apart ----------------------------------------------------

// The arrays are all `fill` but for a few elements; x lies on a 32-byte boundary. The results are
// worked out by hand from each kernel's order.
struct Example {
    const char* what;
    const char* exportName;
    std::size_t length;
    double xFill, yFill;
    std::vector<std::pair<std::size_t, double>> xAt, yAt;
    double portable, nehalem, sandyBridge, bulldozer;
    std::optional<double> bonnell;
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.exportName << ": " << example.what; }

const double twoTo24 = 16777216, twoTo53 = 9007199254740992, twoTo54 = 18014398509481984;
const double nineTwoTo50 = 10133099161583616; // (3 2^25)^2, where the spacing of doubles is 2

const Example examples[] = {
    // The ones land in lanes of their own and are summed before they meet 2^24 (or 2^53); one at
    // a time, each is lost against it. Sandy Bridge's block is twice the length.
    {"2^24 and 31 ones", "zevCore_DotProduct_V32fV32f_S32f", 32, 1, 1, {{0, twoTo24}}, {},
     twoTo24, twoTo24 + 30, twoTo24, twoTo24 + 30, std::nullopt},
    {"4096 and 31 ones", "zevCore_SumSquares_V32f_S32f", 32, 1, 0, {{0, 4096}}, {},
     twoTo24, twoTo24 + 30, twoTo24, twoTo24 + 30, std::nullopt},
    {"2^53 and 15 ones", "zevCore_DotProduct_V64fV64f_S64f", 16, 1, 1, {{0, twoTo53}}, {},
     twoTo53, twoTo53 + 14, twoTo53, twoTo53 + 14, twoTo53 + 14},
    {"2^27 and 15 ones", "zevCore_SumSquares_V64f_S64f", 16, 1, 0, {{0, 134217728}}, {},
     twoTo54, twoTo54 + 12, twoTo54, twoTo54 + 12, std::nullopt},
    // The last square is added to the 1 in lane 0 of A0 before the combination (Nehalem), where
    // 1 + 1 then joins the large square exactly; added after it, each 1 is lost on its own.
    {"tail before or after the combination", "zevCore_SumSquares_V32f_S32f", 65, 0, 0, {{0, 1}, {8, 4096}, {64, 1}}, {},
     twoTo24, twoTo24 + 2, twoTo24, twoTo24, std::nullopt},
    {"tail before or after the combination", "zevCore_SumSquares_V64f_S64f", 33, 0, 0, {{0, 1}, {2, 100663296}, {32, 1}}, {},
     nineTwoTo50, nineTwoTo50 + 2, nineTwoTo50, nineTwoTo50, std::nullopt},
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11 unless fused into the addition.
    {"fused step", "zevCore_DotProduct_V32fV32f_S32f", 64, 0, 0, {{0, -(1 + 0x1p-11)}, {32, 1 + 0x1p-12}}, {{0, 1}, {32, 1 + 0x1p-12}},
     0, 0, 0, 0x1p-24, std::nullopt},
    {"fused step", "zevCore_DotProduct_V64fV64f_S64f", 32, 0, 0, {{0, -(1 + 0x1p-26)}, {16, 1 + 0x1p-27}}, {{0, 1}, {16, 1 + 0x1p-27}},
     0, 0, 0, 0x1p-54, 0},
    {"fused step", "zevCore_SumSquares_V32f_S32f", 64, 0, 0, {{0, 0x1p-12}, {32, 1 + 0x1p-12}}, {},
     1 + 0x1p-11, 1 + 0x1p-11, 1 + 0x1p-11, 1 + 0x1p-11 + 0x1p-23, std::nullopt},
    {"fused step", "zevCore_SumSquares_V64f_S64f", 48, 0, 0, {{0, 0x1p-27}, {16, 0x1p-27}, {32, 1 + 0x1p-27}}, {},
     1 + 0x1p-26, 1 + 0x1p-26, 1 + 0x1p-26, 1 + 0x1p-26 + 0x1p-52, std::nullopt},
};

class ReductionExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReductionExample, EachKernelGivesItsOwnSum)
{
    const Example& example = GetParam();
    int ran = 0;
    for (const Row& row : reductionRows()) {
        if (row.exportName != example.exportName)
            continue;
        std::optional<double> wanted;
        if (row.kind == &Portable)
            wanted = example.portable;
        else if (row.kind->generation->microarchitecture == zevCpuMicroarchitectureNehalem)
            wanted = example.nehalem;
        else if (row.kind == &SandyBridgeAVX)
            wanted = example.sandyBridge;
        else if (row.kind == &BulldozerFMA4)
            wanted = example.bulldozer;
        else if (row.kind == &BonnellSSE2)
            wanted = example.bonnell;
        ASSERT_TRUE(wanted.has_value()) << row.kind->name << " has no result given";
        if (!row.runsHere)
            continue;
        std::visit(
            [&](auto* function) {
                const auto reduction = asReduction(function);
                using T = typename decltype(reduction)::Element;
                GuardedBuffer xBuffer, yBuffer;
                const std::span<T> x = xBuffer.place<T>(example.length, 0, Side::start, 32);
                const std::span<T> y = yBuffer.place<T>(example.length, 0, Side::start, 32);
                for (std::size_t i = 0; i < example.length; ++i) {
                    x[i] = T(example.xFill);
                    y[i] = T(example.yFill);
                }
                for (const auto& [at, value] : example.xAt)
                    x[at] = T(value);
                for (const auto& [at, value] : example.yAt)
                    y[at] = T(value);
                T result = T(-1);
                reduction(x.data(), y.data(), &result, example.length);
                EXPECT_EQ(bitsOf(result), bitsOf(T(*wanted))) << row.kind->name << ": " << show(result) << ", not " << show(T(*wanted));
            },
            row.function);
        ++ran;
    }
    EXPECT_GE(ran, 2);
}

INSTANTIATE_TEST_SUITE_P(Examples, ReductionExample, ::testing::ValuesIn(examples),
                         [](const ::testing::TestParamInfo<Example>& info) {
                             std::string name = std::string(info.param.exportName) + "_" + info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// -- The kernels that recorded processors get ---------------------------------------------------

struct Implementations {
    Dot<zev32f>* dot32;
    Dot<zev64f>* dot64;
    Squares<zev32f>* squares32;
    Squares<zev64f>* squares64;
};

#define ZEVRA_REDUCTIONS_OF(generation)                                                                                    \
    Implementations                                                                                                        \
    {                                                                                                                      \
        zevra::generation::zevCore_DotProduct_V32fV32f_S32f, zevra::generation::zevCore_DotProduct_V64fV64f_S64f,            \
            zevra::generation::zevCore_SumSquares_V32f_S32f, zevra::generation::zevCore_SumSquares_V64f_S64f                \
    }

TEST(ReductionDispatch, RecordedProcessorsGetTheKernelsTheirChainsReach)
{
    const Implementations portable = ZEVRA_REDUCTIONS_OF(portable), nehalem = ZEVRA_REDUCTIONS_OF(nehalem),
                          sandyBridge = ZEVRA_REDUCTIONS_OF(sandybridge), bulldozer = ZEVRA_REDUCTIONS_OF(bulldozer);
    // The Atoms' chains never reach Nehalem: the binary64 dot product alone has a kernel of theirs.
    const Implementations bonnell{portable.dot32, zevra::bonnell::zevCore_DotProduct_V64fV64f_S64f, portable.squares32,
                                  portable.squares64};
    struct Case {
        const char* name;
        const char* dump;
        zevra::RecordedSettings settings;
        Implementations wanted;
    };
    const Case cases[] = {
        {"Haswell (the chain reaches Sandy Bridge first)", "intel-haswell-core-i7-4770.txt", {0x7, 8}, sandyBridge},
        {"Haswell, AVX state not saved", "intel-haswell-core-i7-4770.txt", {0x3, 8}, nehalem},
        {"Sandy Bridge", "intel-sandy-bridge-core-i7-2600k.txt", {0x7, 8}, sandyBridge},
        {"Nehalem", "intel-nehalem-core-i7-920.txt", {std::nullopt, 8}, nehalem},
        {"K10 (SSE3 but no SSE4.1)", "amd-k10-phenom-ii-x4-940.txt", {std::nullopt, 4}, nehalem},
        {"Piledriver (through Bulldozer)", "amd-piledriver-fx-8350.txt", {0x7, 8}, bulldozer},
        {"Bulldozer", "amd-bulldozer-fx-8150.txt", {0x7, 8}, bulldozer},
        {"Bulldozer, AVX state not saved", "amd-bulldozer-fx-8150.txt", {0x3, 8}, nehalem},
        {"Bonnell", "intel-bonnell-atom-d525.txt", {std::nullopt, 4}, bonnell},
        {"Saltwell", "intel-saltwell-atom-d2500.txt", {std::nullopt, 4}, bonnell},
        {"Willamette (no chain)", "intel-willamette-pentium-4-1700.txt", {}, portable},
    };
    for (const Case& c : cases) {
        zevra::Slots slots{};
        zevra::selectImplementations(identifyDump(c.dump, c.settings), slots);
        EXPECT_EQ(slots.zevCore_DotProduct_V32fV32f_S32f, c.wanted.dot32) << c.name;
        EXPECT_EQ(slots.zevCore_DotProduct_V64fV64f_S64f, c.wanted.dot64) << c.name;
        EXPECT_EQ(slots.zevCore_SumSquares_V32f_S32f, c.wanted.squares32) << c.name;
        EXPECT_EQ(slots.zevCore_SumSquares_V64f_S64f, c.wanted.squares64) << c.name;
    }
}

} // namespace
