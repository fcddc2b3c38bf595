// SPDX-License-Identifier: BSD-3-Clause
// The argument checks of the zevRandom_WELL1024a_* functions: which status each bad pointer or
// bound gives, in which order the checks run, and that a failed call touches nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/random.h"
#include "zevra.h"

namespace {
using namespace zevra::test;

// Every generating export, called with valid bounds through one signature.
struct GeneratingExport {
    const char* name;
    // Size in bytes of one sample. At 8 the pointer test also tries an offset of 4, which is valid
    // for 4-byte elements.
    std::size_t elementSize;
    // True when the record is checked completely, null and then alignment, before the samples
    // pointer is looked at. It selects which expected status of a PointerCase applies.
    bool pointerByPointer; // else: all null checks, then all alignment checks
    // The samples pass as void* so that one loop can drive integer, float and double exports; each
    // entry casts back to its own type. The lambdas capture nothing, which is what lets them
    // convert to a plain function pointer.
    zevStatus (*call)(zevRandom_WELL1024a*, void*, zevSize);
};

// The fixed bounds are increasing and finite (3 to 12, -1 to 2), so a failure status can come from
// the pointers alone. A new generating export needs a row here and a higher declaration count in
// the header test below.
const GeneratingExport generatingExports[] = {
    {"GenerateDiscreteUniform__V32u", 4, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(s, static_cast<zev32u*>(p), n);
     }},
    {"GenerateDiscreteUniform_S32uS32u_V32u", 4, true,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(s, 3, 12, static_cast<zev32u*>(p), n);
     }},
    {"GenerateFPUniform_S32fS32f_V32f", 4, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(s, -1.0f, 2.0f, static_cast<zev32f*>(p), n);
     }},
    {"GenerateFPUniform_S64fS64f_V64f", 8, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(s, -1.0, 2.0, static_cast<zev64f*>(p), n);
     }},
    {"GenerateUniform_S32fS32f_V32f_Acc32", 4, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(s, -1.0f, 2.0f, static_cast<zev32f*>(p), n);
     }},
    {"GenerateUniform_S64fS64f_V64f_Acc32", 8, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(s, -1.0, 2.0, static_cast<zev64f*>(p), n);
     }},
    {"GenerateUniform_S64fS64f_V64f_Acc64", 8, false,
     [](zevRandom_WELL1024a* s, void* p, zevSize n) {
         return zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(s, -1.0, 2.0, static_cast<zev64f*>(p), n);
     }},
};

enum class Pointer { Valid, Null, Misaligned };

const char* nameOf(Pointer pointer)
{
    return pointer == Pointer::Valid ? "valid" : pointer == Pointer::Null ? "null" : "misaligned";
}

// A record and a samples array in memory of their own, each at a valid, null or misaligned
// address, and a way to see whether a call wrote anything anywhere in it.
class Arguments {
public:
    // A misaligned record is off by 1, 2 or 3 bytes, a misaligned array by samplesMisalignment.
    Arguments(Pointer state, Pointer samples, std::size_t samplesMisalignment)
    {
        // The formula keeps the record's offset within 1 to 3 for any samples offset: 1, 2 and 3
        // map to themselves, 4 gives 1 + 6 % 3 = 1, and 0 gives 1 + 2 % 3 = 3. Passing 4 straight
        // through would leave the record correctly aligned for its 32-bit words.
        state_ = place<zevRandom_WELL1024a>(recordMemory_, state, 1 + (samplesMisalignment + 2) % 3);
        samples_ = place<void>(samplesMemory_, samples, samplesMisalignment);
        // The fill must come before the record is copied in, or it would wipe it. The bytes around
        // the record keep the pattern and serve as guards.
        std::memset(recordMemory_, 0x3C, sizeof recordMemory_);
        if (state_) {
            const zevRandom_WELL1024a record = randomRecord(5);
            // Copied bytewise because state_ may be misaligned, where a plain assignment would be
            // undefined behaviour.
            std::memcpy(static_cast<void*>(state_), &record, sizeof record);
        }
        // The cast wraps modulo 256, and the array has 144 bytes, so no two bytes are equal.
        for (std::size_t n = 0; n < sizeof samplesMemory_; ++n)
            samplesMemory_[n] = static_cast<unsigned char>(0xC3 + n);
        // The snapshots come last, once both arrays hold their final contents; anything written
        // later counts as a change.
        std::memcpy(recordBefore_, recordMemory_, sizeof recordMemory_);
        std::memcpy(samplesBefore_, samplesMemory_, sizeof samplesMemory_);
    }

    zevRandom_WELL1024a* state() const { return state_; }
    void* samples() const { return samples_; }
    bool untouched() const
    {
        // Compares the whole arrays, not just the record and the samples, so a write into the
        // guard bytes before or after them is noticed as well.
        return std::memcmp(recordBefore_, recordMemory_, sizeof recordMemory_) == 0 &&
               std::memcmp(samplesBefore_, samplesMemory_, sizeof samplesMemory_) == 0;
    }

private:
    template <class T>
    static T* place(unsigned char* memory, Pointer pointer, std::size_t misalignment)
    {
        if (pointer == Pointer::Null)
            return nullptr;
        // The base is 8-byte aligned, so skipping 8 bytes gives a valid address for both element
        // sizes and leaves a guard in front. An offset of 4 lands at byte 12, a multiple of 4 but
        // not of 8.
        return reinterpret_cast<T*>(memory + 8 + (pointer == Pointer::Misaligned ? misalignment : 0));
    }

    // The 16 extra bytes are 8 in front and 8 behind. A misaligned record takes up to 3 of those
    // behind.
    alignas(8) unsigned char recordMemory_[sizeof(zevRandom_WELL1024a) + 16];
    // Room for 16 elements of 8 bytes plus the same guards. Even at offset 4 the elements end at
    // byte 8 + 4 + 128 = 140 of 144, so a call with 16 samples stays inside. Longer calls need a
    // larger array.
    alignas(8) unsigned char samplesMemory_[8 * 16 + 16];
    unsigned char recordBefore_[sizeof recordMemory_];
    unsigned char samplesBefore_[sizeof samplesMemory_];
    zevRandom_WELL1024a* state_ = nullptr;
    void* samples_ = nullptr;
};

struct PointerCase {
    Pointer state, samples;
    // The expected status under each order of checks: nullsFirst tests both pointers for null
    // before either alignment, pointerByPointer finishes the record first. For a misaligned record
    // with null samples the first gives zevStatusNullPointer, the second
    // zevStatusMisalignedPointer.
    zevStatus nullsFirst, pointerByPointer;
};

// The first failing check decides; the two orders part only where an earlier pointer is
// misaligned and a later one null.
const PointerCase pointerCases[] = {
    {Pointer::Null, Pointer::Valid, zevStatusNullPointer, zevStatusNullPointer},
    {Pointer::Misaligned, Pointer::Valid, zevStatusMisalignedPointer, zevStatusMisalignedPointer},
    {Pointer::Valid, Pointer::Null, zevStatusNullPointer, zevStatusNullPointer},
    {Pointer::Valid, Pointer::Misaligned, zevStatusMisalignedPointer, zevStatusMisalignedPointer},
    {Pointer::Null, Pointer::Null, zevStatusNullPointer, zevStatusNullPointer},
    {Pointer::Null, Pointer::Misaligned, zevStatusNullPointer, zevStatusNullPointer},
    {Pointer::Misaligned, Pointer::Null, zevStatusNullPointer, zevStatusMisalignedPointer},
    {Pointer::Misaligned, Pointer::Misaligned, zevStatusMisalignedPointer, zevStatusMisalignedPointer},
};

TEST(RandomArguments, GeneratingExportsCheckPointersInTheirOrderAndTouchNothingOnFailure)
{
    for (const GeneratingExport& function : generatingExports) {
        // A 64-bit array at a multiple of 4 that is not a multiple of 8 is misaligned too.
        std::vector<std::size_t> misalignments = {1, 2, 3};
        // Kept out of the 4-byte exports, where offset 4 is a valid address and the call would
        // succeed.
        if (function.elementSize == 8)
            misalignments.push_back(4);
        for (const PointerCase& c : pointerCases) {
            for (std::size_t misalignment : misalignments) {
                // Built anew for each call, so a change made by one call cannot hide or excuse one
                // made by the next. Where the samples are valid or null, the offset still varies
                // the record's misalignment.
                Arguments arguments(c.state, c.samples, misalignment);
                const zevStatus expected = function.pointerByPointer ? c.pointerByPointer : c.nullsFirst;
                EXPECT_EQ(function.call(arguments.state(), arguments.samples(), 16), expected)
                    << function.name << ": state " << nameOf(c.state) << ", samples " << nameOf(c.samples)
                    << " (samples off by " << misalignment << ")";
                EXPECT_TRUE(arguments.untouched()) << function.name;
            }
        }
        // The counterpart to the failures: a valid call must change memory, which also shows that
        // untouched() can report a change at all.
        Arguments valid(Pointer::Valid, Pointer::Valid, 0);
        EXPECT_EQ(function.call(valid.state(), valid.samples(), 16), zevStatusOk) << function.name;
        EXPECT_FALSE(valid.untouched()) << function.name;
    }
}

TEST(RandomArguments, MisalignedRecordWithNullSamplesPartsTheTwoIntegerExports)
{
    // Aligned storage plus 2 is certain to be misaligned for 32-bit words, and the 4 extra bytes
    // keep the shifted record inside the array. Both calls below pass the same two pointers, so
    // the differing statuses come from the order of checks alone.
    alignas(4) unsigned char memory[sizeof(zevRandom_WELL1024a) + 4] = {};
    auto* misaligned = reinterpret_cast<zevRandom_WELL1024a*>(memory + 2);
    EXPECT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(misaligned, 0, 9, nullptr, 4),
              zevStatusMisalignedPointer);
    EXPECT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(misaligned, nullptr, 4), zevStatusNullPointer);
}

TEST(RandomArguments, LengthZeroIsValidAndLeavesTheRecordAsItWas)
{
    for (const GeneratingExport& function : generatingExports) {
        Arguments arguments(Pointer::Valid, Pointer::Valid, 0);
        // Both pointers are valid here, so this says nothing about null pointers with length 0.
        // The record must not advance either: an empty request uses up no random numbers.
        EXPECT_EQ(function.call(arguments.state(), arguments.samples(), 0), zevStatusOk) << function.name;
        EXPECT_TRUE(arguments.untouched()) << function.name;
    }
}

TEST(RandomArguments, InitChecksItsRecord)
{
    EXPECT_EQ(zevRandom_WELL1024a_Init(nullptr), zevStatusNullPointer);
    for (std::size_t misalignment : {1, 2, 3}) {
        // Init takes no samples; the offset is passed because it also sets the record's
        // misalignment, and 1, 2 and 3 each map to themselves.
        Arguments arguments(Pointer::Misaligned, Pointer::Valid, misalignment);
        EXPECT_EQ(zevRandom_WELL1024a_Init(arguments.state()), zevStatusMisalignedPointer);
        EXPECT_TRUE(arguments.untouched());
    }
}

TEST(RandomArguments, InitV32uChecksBothNullsBeforeEitherAlignment)
{
    // The samples memory stands in for the seed here: 32 words at a valid or misaligned address.
    for (const PointerCase& c : pointerCases) {
        // Offset 2 shifts the seed by 2 bytes and the record by 1 + 4 % 3 = 2. The table has no
        // case with both pointers valid, so each call here must fail and leave both arrays alone.
        Arguments arguments(c.state, c.samples, 2);
        EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(arguments.state(), static_cast<const zev32u*>(arguments.samples())),
                  c.nullsFirst)
            << "state " << nameOf(c.state) << ", seed " << nameOf(c.samples);
        EXPECT_TRUE(arguments.untouched());
    }
}

// The seed's value is checked after every pointer: a null or misaligned pointer decides first,
// and the all-zero seed is refused only where both pointers are sound.
TEST(RandomArguments, InitV32uChecksTheSeedsValueAfterThePointers)
{
    // Zero-filled, so the loop at the end can tell whether the refused call wrote into the
    // misaligned record.
    alignas(4) unsigned char memory[sizeof(zevRandom_WELL1024a) + 4] = {};
    const zev32u zeros[32] = {};
    auto* misaligned = reinterpret_cast<zevRandom_WELL1024a*>(memory + 1);
    // Left uninitialised on purpose of the call that takes it: the zero seed is refused, and
    // nothing here reads the record afterwards.
    zevRandom_WELL1024a record;
    // The seed is invalid in all three calls and just the record pointer changes, so the first two
    // statuses prove that the pointer checks win over the seed's value.
    EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(nullptr, zeros), zevStatusNullPointer);
    EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(misaligned, zeros), zevStatusMisalignedPointer);
    EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(&record, zeros), zevStatusInvalidArgument);
    for (const unsigned char byte : memory)
        EXPECT_EQ(byte, 0);
}

// Every generating export says at its declaration in zevra.h that the record and the samples
// must not overlap (the exports are compiled on that promise), and Init_V32u that the seed must
// not overlap the record: the nearest comment above each declaration says so.
TEST(RandomArguments, TheHeaderSaysAtEachExportThatTheRecordAndTheArrayMustNotOverlap)
{
    // The header is read as text at run time, so the file has to exist at this path where the test
    // runs, not just where it was built.
    std::ifstream header(ZEVRA_HEADER_PATH);
    ASSERT_TRUE(header.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(header, line);)
        lines.push_back(line);
    std::size_t declarations = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // A declaration is recognised when the function name and its samples or seed parameter
        // stand on one line. Wrapping it in the header would drop it from the search, and the
        // count at the end would then fail.
        if (line.find("zevStatus zevRandom_WELL1024a_") == std::string::npos ||
            (line.find("* samples") == std::string::npos && line.find("* seed") == std::string::npos))
            continue;
        ++declarations;
        // Up over the declarations of the same group to the comment that ends right above them.
        std::size_t above = n;
        // Neighbouring ZEV_API lines form one group and share the comment above the first of them.
        // A blank line between two declarations ends the group, and the lower one then needs a
        // comment of its own.
        while (above > 0 && lines[above - 1].starts_with("ZEV_API"))
            --above;
        std::string comment;
        // Walks up to a blank line or another declaration, putting each line in front so the text
        // keeps its order. Comment marks are joined in too, so the phrase has to stand on one line
        // of the header: broken across two // lines it would read "must // not overlap" and not be
        // found.
        for (std::size_t k = above; k > 0 && !lines[k - 1].starts_with("ZEV_API") && !lines[k - 1].empty(); --k)
            comment = lines[k - 1] + " " + comment;
        EXPECT_NE(comment.find("must not overlap"), std::string::npos) << line << "\n" << comment;
    }
    // Without this count the test would pass when the search matched nothing, for instance after a
    // change in how the header is formatted.
    EXPECT_EQ(declarations, 8u); // Init_V32u and the seven generating exports
}

TEST(RandomArguments, IntegerBoundsNeedAtLeastTwoIntegers)
{
    struct Bounds {
        zev32u low, high;
        zevStatus expected;
    };
    // The accepted rows all have low < high, compared as unsigned. The pair 0 and 0xFFFFFFFF
    // matters most: a count taken as high - low + 1 in 32 bits wraps to 0 there, yet the full
    // range must be accepted. 0xFFFFFFFE and 0xFFFFFFFF test the smallest valid range at the very
    // top.
    const Bounds cases[] = {
        {5, 5, zevStatusInvalidArgument},          {6, 5, zevStatusInvalidArgument},
        {0, 0, zevStatusInvalidArgument},          {0xFFFFFFFF, 0xFFFFFFFF, zevStatusInvalidArgument},
        {0xFFFFFFFF, 0, zevStatusInvalidArgument}, {5, 6, zevStatusOk},
        {0, 0xFFFFFFFF, zevStatusOk},              {0xFFFFFFFE, 0xFFFFFFFF, zevStatusOk},
    };
    for (const Bounds& c : cases) {
        Arguments arguments(Pointer::Valid, Pointer::Valid, 0);
        auto* samples = static_cast<zev32u*>(arguments.samples());
        EXPECT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(arguments.state(), c.low, c.high, samples, 8),
                  c.expected)
            << c.low << ", " << c.high;
        // Works both ways: refused bounds must leave record and samples alone, and accepted ones
        // must change something.
        EXPECT_EQ(arguments.untouched(), c.expected != zevStatusOk) << c.low << ", " << c.high;
    }
    // Bounds are checked after every pointer.
    Arguments arguments(Pointer::Valid, Pointer::Null, 0);
    EXPECT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(arguments.state(), 5, 5, nullptr, 8),
              zevStatusNullPointer);
}

template <class Float>
using IntervalExport = zevStatus (*)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize);

template <class Float>
void checkIntervalBounds(const char* name, IntervalExport<Float> function)
{
    using L = std::numeric_limits<Float>;
    // Quiet NaN compares false with everything, itself included, so a check written as low >= high
    // would let it through.
    const Float inf = L::infinity(), nan = L::quiet_NaN();
    struct Bounds {
        Float low, high;
        bool valid;
    };
    // Infinite bounds need a finiteness test of their own, since -inf < 1 holds. From -max to max
    // both bounds are finite but high - low overflows to infinity, so the width cannot stand in
    // for that test. The denorm_min rows have the smallest possible width, which must still count
    // as increasing and not be flushed to zero.
    const Bounds cases[] = {
        {1, 1, false},
        {2, 1, false},
        {-0.0, 0.0, false}, // equal as numbers
        {0.0, -0.0, false},
        {nan, 1, false},
        {0, nan, false},
        {nan, nan, false},
        {-inf, 1, false},
        {0, inf, false},
        {-inf, inf, false},
        {inf, inf, false},
        {1, 2, true},
        {-L::max(), L::max(), true},
        {-0.0, L::denorm_min(), true},
        {-L::denorm_min(), -0.0, true},
        {L::max() / 2, L::max(), true},
    };
    for (const Bounds& c : cases) {
        Arguments arguments(Pointer::Valid, Pointer::Valid, 0);
        const zevStatus expected = c.valid ? zevStatusOk : zevStatusInvalidArgument;
        EXPECT_EQ(function(arguments.state(), c.low, c.high, static_cast<Float*>(arguments.samples()), 8), expected)
            << name << ": " << c.low << ", " << c.high;
        EXPECT_EQ(arguments.untouched(), !c.valid) << name << ": " << c.low << ", " << c.high;
    }
    // Only the record is misaligned, by 1 byte, while both bounds are NaN. Bounds checked first
    // would give zevStatusInvalidArgument instead.
    Arguments arguments(Pointer::Misaligned, Pointer::Valid, 1);
    EXPECT_EQ(function(arguments.state(), nan, nan, static_cast<Float*>(arguments.samples()), 8),
              zevStatusMisalignedPointer)
        << name << ": bounds are checked after the pointers";
}

TEST(RandomArguments, IntervalBoundsMustBeFiniteAndIncreasing)
{
    // These are the five exports with floating-point bounds. The Acc32 and Acc64 variants must
    // accept and refuse the same intervals, so the case table is shared, and the template argument
    // sets both the limits tried and the sample type.
    checkIntervalBounds<zev32f>("GenerateFPUniform_S32fS32f_V32f", zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f);
    checkIntervalBounds<zev64f>("GenerateFPUniform_S64fS64f_V64f", zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f);
    checkIntervalBounds<zev32f>("GenerateUniform_S32fS32f_V32f_Acc32",
                                zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32);
    checkIntervalBounds<zev64f>("GenerateUniform_S64fS64f_V64f_Acc32",
                                zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32);
    checkIntervalBounds<zev64f>("GenerateUniform_S64fS64f_V64f_Acc64",
                                zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64);
}

} // namespace
