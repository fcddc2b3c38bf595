// Every tuned row of the Add, Subtract and Multiply tables against the generic row of its table,
// bit for bit: every length up to past three blocks and a peel, every alignment offset of each
// array within 16 bytes (offsets that are not a multiple of the element size too), random data
// salted with the edge values, arrays against guard pages, and in place where the types allow.
// The rows come from the dispatch tables, so a new kernel is tested as soon as it has its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/memory.h"
#include "core/elementwise_functions.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/guarded_memory.h"
#include "tests/support/this_machine.h"
#include "tests/support/values.h"

namespace {
using namespace zevra::test;
using zevra::DispatchEntry;

template <class In, class Out>
using Binary = zevStatus(const In*, const In*, Out*, zevSize);

// Three blocks of the largest element-wise block (64 elements), the longest peel (15 single
// bytes before a 16-byte boundary) and one more element.
constexpr std::size_t longestLength = 3 * 64 + 15 + 1;

// Which NaN an operation on two NaNs gives is left open (a compiler may swap the operands of a
// commutative operation), so there any NaN carrying the payload of one of the two is right.
// Everything else must match bit for bit.
template <class In, class Out>
bool sameResult(Out actual, Out wanted, In x, In y)
{
    if constexpr (std::is_floating_point_v<Out>) {
        if (std::isnan(x) && std::isnan(y)) {
            const auto quiet = [](Out v) {
                auto bits = bitsOf(v);
                bits |= decltype(bits)(1) << (std::numeric_limits<Out>::digits - 2);
                return bits;
            };
            return bitsOf(actual) == quiet(x) || bitsOf(actual) == quiet(y);
        }
    }
    return bitsOf(actual) == bitsOf(wanted);
}

template <class T>
std::string show(T value)
{
    char bits[24];
    std::snprintf(bits, sizeof bits, "%llx", static_cast<unsigned long long>(bitsOf(value)));
    return std::to_string(+value) + " (bits 0x" + bits + ")";
}

// The arrays a kernel gets lie at every address, also at ones that are not a multiple of their
// element size, where a typed access is undefined: the test fills, reads and compares them
// through memcpy. An empty vector's data() is null, which memcpy and memcmp must not be given even
// for no bytes.
template <class T>
void copyInto(std::span<T> array, const std::vector<T>& values)
{
    if (!values.empty())
        std::memcpy(array.data(), values.data(), array.size_bytes());
}

template <class T>
bool sameBytes(std::span<const T> array, const std::vector<T>& values)
{
    return values.empty() || std::memcmp(array.data(), values.data(), array.size_bytes()) == 0;
}

// The arrays of one call: where each lies, for the failure message.
struct Placement {
    std::size_t length, x, y, result;
    Side side;
    const char* aliasing;
};

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << "length " << p.length << ", offsets x " << p.x << " y " << p.y << " result " << p.result
               << ", against the " << (p.side == Side::start ? "start" : "end") << " guard, " << p.aliasing;
}

template <class In, class Out>
class Comparison {
public:
    Comparison(const std::string& name, Binary<In, Out>* kernel, Binary<In, Out>* portable)
        : name_(name), kernel_(kernel), portable_(portable)
    {
    }

    void run()
    {
        for (std::size_t length = 0; length <= longestLength; ++length) {
            // A different stretch of the values for every length, so that the edge values fall
            // into the peel, every lane of the vector loop and the tail.
            const std::size_t from = (length * 53) % (pool - length);
            x_.assign(xs_.begin() + from, xs_.begin() + from + length);
            y_.assign(ys_.begin() + from, ys_.begin() + from + length);
            expected_.resize(length);
            portable_(x_.data(), y_.data(), expected_.data(), length);

            touchedEnd_[0] = touchedEnd_[1] = touchedEnd_[2] = false;
            for (const Side side : {Side::start, Side::end}) {
                // All pairs of y and result offsets (the arrays kernels align), and with them
                // every x offset against each: 3 is invertible modulo 16.
                for (std::size_t oy = 0; oy < 16; ++oy)
                    for (std::size_t oResult = 0; oResult < 16; ++oResult)
                        if (!separate({length, (5 * oy + 3 * oResult + 7) % 16, oy, oResult, side, "separate arrays"}))
                            return;
                if constexpr (std::is_same_v<In, Out>) {
                    for (std::size_t shared = 0; shared < 16; ++shared)
                        for (std::size_t other = 0; other < 16; ++other)
                            if (!inPlace({length, shared, other, shared, side, "result = x"}, true) ||
                                !inPlace({length, other, shared, shared, side, "result = y"}, false))
                                return;
                }
            }
            // The sweep must have met each array's last element against the trailing guard.
            if (length != 0) {
                ASSERT_TRUE(touchedEnd_[0] && touchedEnd_[1] && touchedEnd_[2]) << "length " << length;
            }
        }
    }

private:
    static constexpr std::size_t pool = 4 * longestLength;

    bool separate(const Placement& where)
    {
        const std::span<In> x = xBuffer_.place<In>(where.length, where.x, where.side);
        const std::span<In> y = yBuffer_.place<In>(where.length, where.y, where.side);
        const std::span<Out> result = resultBuffer_.place<Out>(where.length, where.result, where.side);
        copyInto(x, x_);
        copyInto(y, y_);
        if (where.side == Side::end) {
            touchedEnd_[0] |= xBuffer_.touchesGuard(Side::end);
            touchedEnd_[1] |= yBuffer_.touchesGuard(Side::end);
            touchedEnd_[2] |= resultBuffer_.touchesGuard(Side::end);
        }
        noteCall(where);
        EXPECT_EQ(kernel_(x.data(), y.data(), result.data(), where.length), zevStatusOk) << where;
        return matches(result, where) && unchanged(x, x_, "x", where) && unchanged(y, y_, "y", where) &&
               outsideUntouched(where);
    }

    // The result replaces x (or y); the other input lies in a buffer of its own.
    bool inPlace(const Placement& where, bool overX)
    {
        GuardedBuffer& otherBuffer = overX ? yBuffer_ : xBuffer_;
        const std::vector<In>& sharedValues = overX ? x_ : y_;
        const std::vector<In>& otherValues = overX ? y_ : x_;
        const std::span<In> shared = resultBuffer_.place<In>(where.length, where.result, where.side);
        const std::span<In> other = otherBuffer.place<In>(where.length, overX ? where.y : where.x, where.side);
        copyInto(shared, sharedValues);
        copyInto(other, otherValues);
        const In* x = overX ? shared.data() : other.data();
        const In* y = overX ? other.data() : shared.data();
        noteCall(where);
        EXPECT_EQ(kernel_(x, y, shared.data(), where.length), zevStatusOk) << where;
        return matches(shared, where) && unchanged(other, otherValues, overX ? "y" : "x", where) && outsideUntouched(where);
    }

    void noteCall(const Placement& where)
    {
        describeCrash("%s, length %zu, offsets x %zu y %zu result %zu, against the %s guard, %s", name_.c_str(),
                      where.length, where.x, where.y, where.result, where.side == Side::start ? "start" : "end",
                      where.aliasing);
    }

    bool matches(std::span<const Out> result, const Placement& where)
    {
        for (std::size_t i = 0; i < result.size(); ++i) {
            const Out element = zevra::unalignedLoad(result.data() + i);
            if (!sameResult(element, expected_[i], x_[i], y_[i])) {
                ADD_FAILURE() << where << ": element " << i << " of " << show(x_[i]) << " and " << show(y_[i])
                              << " gave " << show(element) << ", the portable code " << show(expected_[i]);
                return false;
            }
        }
        return true;
    }

    static bool unchanged(std::span<const In> input, const std::vector<In>& original, const char* name, const Placement& where)
    {
        if (sameBytes(input, original))
            return true;
        ADD_FAILURE() << where << ": input " << name << " was written";
        return false;
    }

    bool outsideUntouched(const Placement& where)
    {
        const bool untouched = xBuffer_.untouchedOutside() && yBuffer_.untouchedOutside() && resultBuffer_.untouchedOutside();
        if (!untouched)
            ADD_FAILURE() << where << ": memory outside the arrays was written";
        return untouched;
    }

    const std::string name_;
    Binary<In, Out>* kernel_;
    Binary<In, Out>* portable_;
    bool touchedEnd_[3] = {};
    const std::vector<In> xs_ = randomValues<In>(pool, 101), ys_ = randomValues<In>(pool, 202);
    std::vector<In> x_, y_;
    std::vector<Out> expected_;
    GuardedBuffer xBuffer_, yBuffer_, resultBuffer_;
};

// One tuned row of one table.
struct TunedRow {
    std::string name; // export and row kind
    bool runsHere;
    std::function<void()> compare;
};

void PrintTo(const TunedRow& row, std::ostream* out) { *out << row.name; }

template <class In, class Out>
void addTunedRows(std::vector<TunedRow>& rows, const std::string& name, const DispatchEntry<Binary<In, Out>>* table)
{
    const DispatchEntry<Binary<In, Out>>* generic = table;
    while (!zevra::isGenericRow(*generic))
        ++generic;
    for (const DispatchEntry<Binary<In, Out>>* row = table; row != generic; ++row) {
        const zevra::RowKind* kind = zevra::rowKindOf(*row);
        std::string label = name + "_" + (kind ? kind->name : "unknown");
        for (char& c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        rows.push_back({label, runsOnThisMachine(*row), [label, kernel = row->implementation, portable = generic->implementation] {
                            Comparison<In, Out>(label, kernel, portable).run();
                        }});
    }
}

std::vector<TunedRow> tunedRows()
{
    std::vector<TunedRow> rows;
#define ZEVRA_ROWS(name, Operation, In, Out) addTunedRows<In, Out>(rows, #name, zevra::tables::name);
    ZEVRA_BINARY_FUNCTIONS(ZEVRA_ROWS)
#undef ZEVRA_ROWS
    return rows;
}

class ElementwiseKernel : public ::testing::TestWithParam<TunedRow> {};

TEST_P(ElementwiseKernel, MatchesPortableBitForBitAtEveryLengthAndAlignment)
{
    if (!GetParam().runsHere)
        GTEST_SKIP() << "this machine lacks a feature the row requires";
    GetParam().compare();
}

INSTANTIATE_TEST_SUITE_P(TunedRows, ElementwiseKernel, ::testing::ValuesIn(tunedRows()),
                         [](const ::testing::TestParamInfo<TunedRow>& info) { return info.param.name; });

// The values that break narrow arithmetic, through every row of a table (the generic row too),
// filling arrays so that they pass through every phase: with y and result one element past a
// 16-byte boundary the first elements go through the peel, most through the vector loop and the
// last through the tail; below one block all of them go through the scalar steps.
template <class In, class Out>
void expectEverywhere(const char* name, const DispatchEntry<Binary<In, Out>>* table, In a, In b, Out wanted)
{
    GuardedBuffer xBuffer, yBuffer, resultBuffer;
    for (const DispatchEntry<Binary<In, Out>>* row = table;; ++row) {
        if (runsOnThisMachine(*row))
            for (const std::size_t length : {std::size_t(5), longestLength})
                for (const std::size_t shift : {0, 1}) {
                    const std::span<In> x = xBuffer.place<In>(length, 0, Side::end);
                    const std::span<In> y = yBuffer.place<In>(length, shift * sizeof(In), Side::end);
                    const std::span<Out> result = resultBuffer.place<Out>(length, shift * sizeof(Out), Side::end);
                    std::fill(x.begin(), x.end(), a);
                    std::fill(y.begin(), y.end(), b);
                    describeCrash("%s, %s, length %zu", name, zevra::rowKindOf(*row)->name, length);
                    row->implementation(x.data(), y.data(), result.data(), length);
                    for (std::size_t i = 0; i < length; ++i)
                        if (result[i] != wanted) {
                            ADD_FAILURE() << name << ", " << zevra::rowKindOf(*row)->name << ", length " << length
                                          << ", shifted by " << shift << ": element " << i << " of " << +a << " and "
                                          << +b << " gave " << +result[i] << ", not " << +wanted;
                            break;
                        }
                }
        if (zevra::isGenericRow(*row))
            break;
    }
}

TEST(ElementwiseKernelValues, WrapsAndWideResultsInTheVectorLoopAndTheScalarSteps)
{
#define EXPECT_EVERYWHERE(function, a, b, wanted) expectEverywhere(#function, zevra::tables::function, a, b, wanted)
    // Unsigned widening differences wrap in the output's width.
    EXPECT_EVERYWHERE(zevCore_Subtract_V8uV8u_V16u, zev8u(0), zev8u(1), zev16u(65535));
    EXPECT_EVERYWHERE(zevCore_Subtract_V8uV8u_V16u, zev8u(3), zev8u(5), zev16u(65534));
    EXPECT_EVERYWHERE(zevCore_Subtract_V16uV16u_V32u, zev16u(0), zev16u(1), zev32u(4294967295u));
    EXPECT_EVERYWHERE(zevCore_Subtract_V32uV32u_V64u, zev32u(0), zev32u(1), zev64u(18446744073709551615u));
    // Signed widening results are exact; unsigned widening sums carry into the upper half.
    EXPECT_EVERYWHERE(zevCore_Subtract_V8sV8s_V16s, zev8s(-128), zev8s(127), zev16s(-255));
    EXPECT_EVERYWHERE(zevCore_Add_V8sV8s_V16s, zev8s(-128), zev8s(-128), zev16s(-256));
    EXPECT_EVERYWHERE(zevCore_Add_V32uV32u_V64u, zev32u(4294967295u), zev32u(1), zev64u(4294967296u));
    EXPECT_EVERYWHERE(zevCore_Subtract_V32sV32s_V64s, zev32s(-2147483647 - 1), zev32s(2147483647), zev64s(-4294967295));
    // Products of 32-bit elements in 64 bits, signed from zero-extended loads.
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, zev32s(-1), zev32s(-1), zev64s(1));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, zev32s(-2147483647 - 1), zev32s(2147483647), zev64s(-4611686016279904256));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32sV32s_V64s, zev32s(-2147483647 - 1), zev32s(-2147483647 - 1), zev64s(4611686018427387904));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32uV32u_V64u, zev32u(4294967295u), zev32u(4294967295u), zev64u(18446744065119617025u));
    // Products of 16-bit elements in 32 bits, joined from their low and high halves.
    EXPECT_EVERYWHERE(zevCore_Multiply_V16sV16s_V32s, zev16s(-32768), zev16s(-32768), zev32s(1073741824));
    EXPECT_EVERYWHERE(zevCore_Multiply_V16sV16s_V32s, zev16s(-32768), zev16s(32767), zev32s(-1073709056));
    EXPECT_EVERYWHERE(zevCore_Multiply_V16uV16u_V32u, zev16u(65535), zev16u(65535), zev32u(4294836225u));
    // Same-width products keep their low bits.
    EXPECT_EVERYWHERE(zevCore_Multiply_V16uV16u_V16u, zev16u(65535), zev16u(65535), zev16u(1));
    EXPECT_EVERYWHERE(zevCore_Multiply_V32uV32u_V32u, zev32u(4294967295u), zev32u(65537), zev32u(4294901759u));
    EXPECT_EVERYWHERE(zevCore_Add_V8uV8u_V8u, zev8u(200), zev8u(100), zev8u(44));
#undef EXPECT_EVERYWHERE
}

} // namespace
