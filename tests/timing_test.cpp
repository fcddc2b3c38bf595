// SPDX-License-Identifier: BSD-3-Clause
// The system timer, the cycle counter and the energy counters.
//
// The timer's logic is checked over a counter of the tests' own (one that fails, or claims a
// frequency of 0), apart from the system's counter, which the platform tests check against the
// system's own clock (platform_linux_test.cpp, platform_windows_test.cpp). The cycle counter's
// state machine is driven by scripted readings, to see which reading is taken and when, and then
// run on the real time-stamp counter along both release paths.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "timing/cycle_counter.h"
#include "timing/system_timer.h"
#include "zevra.h"

namespace {

// Checks the timing functions by what they return and by what they leave in their outputs, which
// are often filled with a marker first so that a stray write shows. Each area is tested twice
// where it can be: its logic over a fake source of readings held in static members, then the
// exported function on the real machine. Because that fake state is shared, each test sets it up
// again before its first call. The cycle counter tests follow one variable from idle (0) through
// an acquire to a release that clears it. The energy counter tests cover only argument checks and
// the unsupported status.
constexpr zev64u untouched = 0x5A5A5A5A5A5A5A5Au;

// ---------------------------------------------------------------------------------------------
// Tick length

TEST(TickLength, IsTenToTheNinthOverTheFrequencyRoundedHalvesUp)
{
    // The expected values follow (10^9 + half) / f in integer division, where half is f / 2
    // rounded up. For f = 3 the half is 2, and 1'000'000'002 / 3 = 333'333'334. For f =
    // 2'500'000'000 the sum 2'250'000'000 is below f, so the result is 0.
    const struct {
        zev64u frequency, nanoseconds;
    } cases[] = {
        {10'000'000, 100},
        {14'318'180, 70},
        {3'579'545, 279},
        {1'000'000'000, 1},
        {2'000'000'000, 1},
        {2'000'000'001, 1},
        {2'500'000'000, 0},
        {3, 333'333'334},
        // beyond the examples: the smallest frequencies, an exact half, the largest signed count
        {1, 1'000'000'001}, // for f = 1 the half is a whole 1, added to an exact quotient
        {2, 500'000'000},
        {400'000'000, 3},    // 2.5 rounds up
        {666'666'667, 2},    // 1.4999999993, below a half by 1 / (2f) for an odd f: up too
        {666'666'668, 1},    // 1.4999999978: down
        {0x7FFFFFFFFFFFFFFFu, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zevra::nanosecondsPerTick(c.frequency), c.nanoseconds) << "frequency " << c.frequency;
    // Needs the function to stay constexpr: losing that breaks the build, not just a test.
    static_assert(zevra::nanosecondsPerTick(10'000'000) == 100);
}

// ---------------------------------------------------------------------------------------------
// The timer over a counter of the tests' own

struct FakeCounter {
    // The reader functions receive only an output pointer, so what they should answer has to live
    // in static members. It outlasts a test, which is why the fixture's SetUp puts all four back.
    static inline bool works = true;
    static inline zev64u ticks = 0, frequency = 0;
    static inline int calls = 0;

    // A failing read scribbles on the location it was given: only a successful one may reach the
    // caller.
    static bool readTicks(zev64u* value)
    {
        // Both readers add to the same count, so it tells how often the counter was asked in
        // total, failed reads included.
        ++calls;
        *value = works ? ticks : 0xBAD;
        return works;
    }
    static bool readFrequency(zev64u* value)
    {
        ++calls;
        *value = works ? frequency : 0xBAD;
        return works;
    }
    // The two functions have the same type and are matched by position: swapping them would
    // compile and exchange ticks with frequency.
    static constexpr zevra::SystemCounter counter{readTicks, readFrequency};
};

class TimerOverFakeCounter : public ::testing::Test {
protected:
    // Runs before each test of the fixture. Without it, works = false or a frequency of 0 set by
    // one test would carry over into the next.
    void SetUp() override
    {
        FakeCounter::works = true;
        // Does not fit in 32 bits: a result cut to its low half would read 3'197'704'724 and fail
        // the comparison.
        FakeCounter::ticks = 123'456'789'012;
        FakeCounter::frequency = 10'000'000;
        FakeCounter::calls = 0;
    }

    using Function = zevStatus (*)(const zevra::SystemCounter&, zev64u*);
    struct Row {
        const char* name;
        Function function;
    };
    // The three functions share one signature, so one loop can put the same check to each. The
    // order matters: the test of a zero frequency picks rows 1 and 2 by index.
    static constexpr Row functions[] = {
        {"ticks", zevra::readTimerTicks},
        {"frequency", zevra::readTimerFrequency},
        {"accuracy", zevra::readTimerAccuracy},
    };
};

TEST_F(TimerOverFakeCounter, NullPointerCallsNothing)
{
    for (const Row& row : functions) {
        EXPECT_EQ(row.function(FakeCounter::counter, nullptr), zevStatusNullPointer) << row.name;
        // The count is never reset inside the loop, so 0 here also covers the rows before this
        // one.
        EXPECT_EQ(FakeCounter::calls, 0) << row.name;
    }
}

TEST_F(TimerOverFakeCounter, FailingCounterIsASystemErrorAndWritesNothing)
{
    FakeCounter::works = false;
    for (const Row& row : functions) {
        zev64u result = untouched;
        EXPECT_EQ(row.function(FakeCounter::counter, &result), zevStatusSystemError) << row.name;
        EXPECT_EQ(result, untouched) << row.name;
    }
    // One read for each function: none of them retries, and the accuracy gives up after its single
    // failed read.
    EXPECT_EQ(FakeCounter::calls, 3);
}

TEST_F(TimerOverFakeCounter, FrequencyOfZeroIsASystemErrorAndWritesNothing)
{
    FakeCounter::frequency = 0;
    // The ticks row is left out because a tick count does not depend on the frequency. For the
    // accuracy, a frequency of 0 would mean a division by zero.
    for (const Row& row : {functions[1], functions[2]}) {
        zev64u result = untouched;
        EXPECT_EQ(row.function(FakeCounter::counter, &result), zevStatusSystemError) << row.name;
        EXPECT_EQ(result, untouched) << row.name;
    }
}

TEST_F(TimerOverFakeCounter, WritesWhatTheCounterReportsAndTheTickLength)
{
    zev64u ticks = 0, frequency = 0, accuracy = 0;
    EXPECT_EQ(zevra::readTimerTicks(FakeCounter::counter, &ticks), zevStatusOk);
    EXPECT_EQ(ticks, 123'456'789'012u);
    EXPECT_EQ(zevra::readTimerFrequency(FakeCounter::counter, &frequency), zevStatusOk);
    EXPECT_EQ(frequency, 10'000'000u);
    EXPECT_EQ(zevra::readTimerAccuracy(FakeCounter::counter, &accuracy), zevStatusOk);
    EXPECT_EQ(accuracy, 100u);

    // A tick of 0.4 ns rounds to 0 and the status is still zevStatusOk, so an accuracy of 0 is a
    // valid answer and not a sign of failure.
    FakeCounter::frequency = 2'500'000'000;
    EXPECT_EQ(zevra::readTimerAccuracy(FakeCounter::counter, &accuracy), zevStatusOk);
    EXPECT_EQ(accuracy, 0u);
}

// ---------------------------------------------------------------------------------------------
// The system timer

zev64u timerTicks()
{
    zev64u ticks = 0;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(zevLibrary_GetTimerTicks(&ticks), zevStatusOk);
    return ticks;
}

TEST(SystemTimer, NullPointersAreRefused)
{
    EXPECT_EQ(zevLibrary_GetTimerTicks(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetTimerFrequency(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetTimerAccuracy(nullptr), zevStatusNullPointer);
}

TEST(SystemTimer, NeverGoesBack)
{
    zev64u previous = timerTicks();
    for (int i = 0; i < 100'000; ++i) {
        const zev64u ticks = timerTicks();
        // Equal readings are allowed: two calls may fall within one tick. ASSERT stops at the
        // first step back instead of reporting up to 100'000 of them.
        ASSERT_GE(ticks, previous) << "reading " << i;
        previous = ticks;
    }
}

TEST(SystemTimer, ASleepLastsAsLongInTicksAsTheFrequencySays)
{
    zev64u frequency = 0;
    ASSERT_EQ(zevLibrary_GetTimerFrequency(&frequency), zevStatusOk);
    const zev64u start = timerTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The subtraction is done in integers before the conversion: a double holds only 53 bits
    // exactly, so converting two large counts first could lose the ticks between them. At 10 MHz,
    // 20 ms is 200'000 ticks, which gives 0.020.
    const double seconds = double(timerTicks() - start) / double(frequency);
    // A sleep lasts at least as long as asked; the upper bound only catches a wrong unit.
    EXPECT_GE(seconds, 0.020);
    EXPECT_LT(seconds, 5.0);
}

// ---------------------------------------------------------------------------------------------
// The cycle counter's state machine over scripted readings

// Hands out the scripted readings in turn and logs each reading: which instruction it stands for
// and what the watched state held at that moment.
struct ScriptedCounter {
    // Says which of its two read functions the code under test called; the release path is
    // recognised by this alone.
    enum Kind { afterSerialising, afterCompletion };
    struct Reading {
        Kind kind;
        zev64u stateThen;
    };
    static inline std::vector<zev64u> script;
    static inline std::size_t next = 0;
    // Points at the state variable of the running test, so that a reading can record what it held.
    // With null, the log records 0.
    static inline const zev64u* watched = nullptr;
    static inline std::vector<Reading> log;

    // Must come before the first scripted call of each test, since script, position and log are
    // static. The state pointer is kept, not copied from, so the variable has to live as long as
    // readings are taken.
    static void reset(std::vector<zev64u> readings, const zev64u* state)
    {
        script = std::move(readings);
        next = 0;
        watched = state;
        log.clear();
    }
    static zev64u read(Kind kind)
    {
        // Logged before the value is handed back, so stateThen shows the state before the caller
        // can act on this reading.
        log.push_back({kind, watched ? *watched : 0});
        // Past the end of the script the value is not 0, so an acquire that repeats on 0 still
        // ends, and a reading too many shows up as a wrong number.
        return next < script.size() ? script[next++] : 0xDEAD;
    }
    // This type takes the place of zevra::TimeStampCounter as the template argument, so these two
    // names must stay the ones that the templates call.
    static zev64u readAfterSerialising() { return read(afterSerialising); }
    static zev64u readAfterCompletion() { return read(afterCompletion); }
};

// A bit of the library's own ISA feature mask, not the CPUID bit that processorHasRdtscp tests.
constexpr zev64u rdtscpBit = ZEV_FEATURE_MASK(zevX86IsaFeatureRDTSCP);

zevStatus scriptedAcquire(zev64u* state)
{
    return zevra::acquireCycles<ScriptedCounter>(state);
}

// The feature mask is an argument, so a test can choose either release path whatever processor it
// runs on.
zevStatus scriptedRelease(zev64u isaFeatures, zev64u* state, zev64u* cycles)
{
    return zevra::releaseCycles<ScriptedCounter>(isaFeatures, state, cycles);
}

// A state of 0 means idle, so a reading of 0 cannot be stored as a start. The script gives 0
// twice, then 42: three readings, and 42 is kept.
TEST(CycleCounterStates, AcquireReadsAgainUntilTheReadingIsNotZero)
{
    zev64u state = 0;
    ScriptedCounter::reset({0, 0, 42}, &state);
    EXPECT_EQ(scriptedAcquire(&state), zevStatusOk);
    EXPECT_EQ(state, 42u);
    ASSERT_EQ(ScriptedCounter::log.size(), 3u);
    for (const auto& reading : ScriptedCounter::log)
        EXPECT_EQ(reading.kind, ScriptedCounter::afterSerialising);
}

TEST(CycleCounterStates, SecondAcquireOverwritesTheStart)
{
    zev64u state = 0;
    ScriptedCounter::reset({100, 250, 400}, &state);
    EXPECT_EQ(scriptedAcquire(&state), zevStatusOk);
    EXPECT_EQ(scriptedAcquire(&state), zevStatusOk);
    EXPECT_EQ(state, 250u);
    zev64u cycles = 0;
    EXPECT_EQ(scriptedRelease(0, &state, &cycles), zevStatusOk);
    // 400 - 250 = 150; had the first start been kept, it would be 300.
    EXPECT_EQ(cycles, 150u);
}

TEST(CycleCounterStates, ReleaseUsesRdtscpExactlyWhenIsaBit30IsSet)
{
    // The third row sets all bits but the RDTSCP one, to show that no other bit selects that path;
    // the fourth shows that other bits do not prevent it.
    const struct {
        zev64u isaFeatures;
        ScriptedCounter::Kind expected;
    } cases[] = {
        {0, ScriptedCounter::afterSerialising},
        {rdtscpBit, ScriptedCounter::afterCompletion},
        {~rdtscpBit, ScriptedCounter::afterSerialising},
        {~zev64u(0), ScriptedCounter::afterCompletion},
    };
    for (const auto& c : cases) {
        zev64u state = 1000, cycles = untouched;
        ScriptedCounter::reset({1234}, &state);
        EXPECT_EQ(scriptedRelease(c.isaFeatures, &state, &cycles), zevStatusOk);
        // ASSERT, because the next line indexes the log and must not run on an empty one.
        ASSERT_EQ(ScriptedCounter::log.size(), 1u);
        EXPECT_EQ(ScriptedCounter::log[0].kind, c.expected) << std::hex << c.isaFeatures;
        EXPECT_EQ(cycles, 234u);
        EXPECT_EQ(state, 0u);
    }
}

TEST(CycleCounterStates, ReleaseReadsTheCounterBeforeTouchingTheState)
{
    zev64u state = 0;
    ScriptedCounter::reset({500, 900}, &state);
    ASSERT_EQ(scriptedAcquire(&state), zevStatusOk);
    zev64u cycles = 0;
    EXPECT_EQ(scriptedRelease(rdtscpBit, &state, &cycles), zevStatusOk);
    ASSERT_EQ(ScriptedCounter::log.size(), 2u);
    // Entry 1 is the release's reading. The state still held the start, 500, at that moment; a
    // release that cleared it first would have logged 0 and counted its own work in the result.
    EXPECT_EQ(ScriptedCounter::log[1].stateThen, 500u);
    EXPECT_EQ(cycles, 400u);
}

TEST(CycleCounterStates, DifferenceWrapsAroundLikeTheCounter)
{
    // The start lies 0x10 below the wrap and the end 0x10 past it, so unsigned subtraction gives
    // 0x20. A release that refused an end smaller than its start would fail here.
    zev64u state = 0xFFFFFFFFFFFFFFF0u, cycles = 0;
    ScriptedCounter::reset({0x10}, &state);
    EXPECT_EQ(scriptedRelease(0, &state, &cycles), zevStatusOk);
    EXPECT_EQ(cycles, 0x20u);
}

TEST(CycleCounterStates, IdleStateIsInvalidAndWritesNoCycles)
{
    zev64u state = 0, cycles = untouched;
    // A reading is supplied, and the log is not checked: the test leaves open whether the release
    // reads the counter before it finds the state idle.
    ScriptedCounter::reset({777}, &state);
    EXPECT_EQ(scriptedRelease(0, &state, &cycles), zevStatusInvalidState);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(cycles, untouched);
}

// The pointers are checked before the counter is read or the state cleared, so the start of 300
// survives each refused call.
TEST(CycleCounterStates, NullPointersTakeNoReadingAndKeepTheState)
{
    zev64u state = 300, cycles = untouched;
    ScriptedCounter::reset({1000}, &state);
    EXPECT_EQ(scriptedAcquire(nullptr), zevStatusNullPointer);
    EXPECT_EQ(scriptedRelease(rdtscpBit, nullptr, &cycles), zevStatusNullPointer);
    EXPECT_EQ(scriptedRelease(rdtscpBit, &state, nullptr), zevStatusNullPointer);
    EXPECT_EQ(scriptedRelease(rdtscpBit, nullptr, nullptr), zevStatusNullPointer);
    EXPECT_TRUE(ScriptedCounter::log.empty());
    EXPECT_EQ(state, 300u);
    EXPECT_EQ(cycles, untouched);
}

// ---------------------------------------------------------------------------------------------
// The cycle counter on the real time-stamp counter

bool processorHasRdtscp()
{
    unsigned eax, ebx, ecx, edx;
    // __get_cpuid returns 0 without filling the registers when the leaf is not supported; the &&
    // then keeps edx from being read uninitialised.
    return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && ((edx >> 27) & 1);
}

// CPUID leaf 0x80000001 says there is no RDTSCP: a processor older than the instruction, or a
// hypervisor that hides it from its guest (CPUID leaf 1 ECX bit 31 set, leaf 0x40000000 naming it).
std::string whyNoRdtscp()
{
    std::string reason = "CPUID reports no RDTSCP (leaf 0x80000001 EDX bit 27 clear), so the release path that reads the "
                         "counter with it is not run";
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx >> 31 & 1)) {
        unsigned words[3];
        // __cpuid is used directly because __get_cpuid compares the leaf with the highest basic
        // one and would refuse 0x40000000. The name is 12 bytes, in the order EBX, ECX, EDX.
        __cpuid(0x40000000, eax, words[0], words[1], words[2]);
        std::string name(reinterpret_cast<const char*>(words), sizeof words);
        // The bytes go into a test message, so any that is not printable ASCII becomes a question
        // mark, including the NULs that pad a shorter name.
        for (char& c : name)
            c = c >= 0x20 && c < 0x7F ? c : '?';
        reason += "; CPUID is answered by a hypervisor here (\"" + name + "\"), which may hide the instruction from its guests";
    }
    return reason;
}

struct ReleasePath {
    const char* name;
    zevStatus (*release)(zev64u* state, zev64u* cycles);
    // Set for the path that executes RDTSCP unconditionally, which raises an invalid-opcode
    // exception on a processor without it.
    bool needsRdtscp;

    // GoogleTest finds this by argument-dependent lookup and prints the path's name where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const ReleasePath& path, std::ostream* out) { *out << path.name; }
};

// The export takes whichever path the processor description chooses; the other two force one.
const ReleasePath releasePaths[] = {
    {"export", zevLibrary_GetCpuCyclesRelease, false},
    {"cpuid", [](zev64u* s, zev64u* c) { return zevra::releaseCycles<zevra::TimeStampCounter>(0, s, c); }, false},
    {"rdtscp", [](zev64u* s, zev64u* c) { return zevra::releaseCycles<zevra::TimeStampCounter>(rdtscpBit, s, c); }, true},
};

class CycleCounter : public ::testing::TestWithParam<ReleasePath> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the instruction is never reached.
        // The export needs no such guard, as it chooses its path itself.
        if (GetParam().needsRdtscp && !processorHasRdtscp())
            GTEST_SKIP() << whyNoRdtscp();
    }
    zevStatus release(zev64u* state, zev64u* cycles) { return GetParam().release(state, cycles); }
};

TEST_P(CycleCounter, ReleaseAfterAcquireCountsAndLeavesTheStateIdle)
{
    zev64u state = 0, cycles = 0;
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(&state), zevStatusOk);
    EXPECT_NE(state, 0u);
    EXPECT_EQ(release(&state, &cycles), zevStatusOk);
    EXPECT_GT(cycles, 0u);
    // 2^40 cycles are about six minutes at 3 GHz, while a difference that went slightly negative
    // would wrap to nearly 2^64.
    EXPECT_LT(cycles, zev64u(1) << 40); // a positive count, not a wrapped negative one
    EXPECT_EQ(state, 0u);
}

TEST_P(CycleCounter, SecondReleaseIsInvalidAndWritesNoCycles)
{
    zev64u state = 0, cycles = 0;
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(&state), zevStatusOk);
    ASSERT_EQ(release(&state, &cycles), zevStatusOk);
    // The first release wrote a count here, so the marker is put back to show that the second
    // writes nothing.
    cycles = untouched;
    EXPECT_EQ(release(&state, &cycles), zevStatusInvalidState);
    EXPECT_EQ(cycles, untouched);
    EXPECT_EQ(state, 0u);
}

TEST_P(CycleCounter, ZeroStateIsInvalid)
{
    zev64u state = 0, cycles = untouched;
    EXPECT_EQ(release(&state, &cycles), zevStatusInvalidState);
    EXPECT_EQ(cycles, untouched);
    EXPECT_EQ(state, 0u);
}

TEST_P(CycleCounter, NullCyclesKeepsTheStartForALaterRelease)
{
    zev64u state = 0, cycles = 0;
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(&state), zevStatusOk);
    const zev64u start = state;
    // A refused release must not use up the start: the state is compared after each refusal, and
    // the last release still measures from it.
    EXPECT_EQ(release(&state, nullptr), zevStatusNullPointer);
    EXPECT_EQ(state, start);
    EXPECT_EQ(release(nullptr, &cycles), zevStatusNullPointer);
    EXPECT_EQ(state, start);
    EXPECT_EQ(release(&state, &cycles), zevStatusOk);
    EXPECT_GT(cycles, 0u);
    EXPECT_EQ(state, 0u);
}

TEST_P(CycleCounter, LongerStretchesCountMoreCycles)
{
    // The counter ticks at a constant rate on every processor that has a stable one, so a stretch
    // that contains another measured one lasts at least as many cycles.
    zev64u outer = 0, inner = 0, outerCycles = 0, innerCycles = 0;
    // The order makes the stretches nest: outer starts first and ends last, so its count includes
    // all of inner's and the readings around it.
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(&outer), zevStatusOk);
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(&inner), zevStatusOk);
    ASSERT_EQ(release(&inner, &innerCycles), zevStatusOk);
    ASSERT_EQ(release(&outer, &outerCycles), zevStatusOk);
    EXPECT_GT(outerCycles, innerCycles);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, CycleCounter, ::testing::ValuesIn(releasePaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CycleCounterChecks, NullStateIsRefused)
{
    zev64u cycles = untouched;
    EXPECT_EQ(zevLibrary_GetCpuCyclesAcquire(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuCyclesRelease(nullptr, &cycles), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuCyclesRelease(nullptr, nullptr), zevStatusNullPointer);
    EXPECT_EQ(cycles, untouched);
}

TEST(CycleCounterChecks, NoAlignmentIsRequired)
{
    alignas(8) unsigned char bytes[24] = {};
    // State takes bytes 1 to 8 and cycles bytes 11 to 18: neither is 8-byte aligned, they do not
    // overlap, and both fit in the 24 bytes.
    zev64u* state = reinterpret_cast<zev64u*>(bytes + 1);
    zev64u* cycles = reinterpret_cast<zev64u*>(bytes + 11);
    ASSERT_EQ(zevLibrary_GetCpuCyclesAcquire(state), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuCyclesRelease(state, cycles), zevStatusOk);
}

// ---------------------------------------------------------------------------------------------
// Energy counters

TEST(EnergyCounter, AcquireRefusesANullStateAndOtherwiseIsUnsupported)
{
    unsigned char record[32];
    std::memset(record, 0xA5, sizeof record);
    // The smallest types and the largest value get the same answers, so the status does not depend
    // on the type here. A null state is reported ahead of the missing support.
    for (const zev32u type : {0u, 1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(zevLibrary_GetEnergyCounterAcquire(type, nullptr), zevStatusNullPointer);
        EXPECT_EQ(zevLibrary_GetEnergyCounterAcquire(type, record), zevStatusUnsupportedSoftware);
        EXPECT_EQ(zevLibrary_GetEnergyCounterAcquire(type, record + 3), zevStatusUnsupportedSoftware);
    }
    // The record still holds its fill, so acquire wrote nothing, neither through the aligned
    // pointer nor through the one offset by 3.
    for (const unsigned char byte : record)
        EXPECT_EQ(byte, 0xA5);
}

TEST(EnergyCounter, ReleaseChecksStateThenMeasurementNullThenItsAlignment)
{
    // The alignment makes the offsets below exact: at(4) and at(12) are 4-byte but not 8-byte
    // aligned, at(0) and at(8) are 8-byte aligned.
    alignas(8) unsigned char record[32], measurement[24];
    std::memset(record, 0xA5, sizeof record);
    std::memset(measurement, 0x3C, sizeof measurement);
    void* const state = record;
    const auto at = [&](int offset) { return reinterpret_cast<zev64u*>(measurement + offset); };
    // Each row fails one check or more, and the expected status shows which comes first: null
    // state, null measurement, alignment, and only then the missing support.
    const struct {
        void* state;
        zev64u* measurement;
        zevStatus expected;
    } cases[] = {
        {nullptr, nullptr, zevStatusNullPointer},
        {nullptr, at(4), zevStatusNullPointer},     // the state is checked first
        {nullptr, at(8), zevStatusNullPointer},
        {state, nullptr, zevStatusNullPointer},
        {state, at(1), zevStatusMisalignedPointer},
        {state, at(2), zevStatusMisalignedPointer},
        {state, at(4), zevStatusMisalignedPointer}, // 4-aligned is not enough
        {state, at(12), zevStatusMisalignedPointer},
        {state, at(8), zevStatusUnsupportedSoftware},
        {state, at(0), zevStatusUnsupportedSoftware},
        {record + 3, at(8), zevStatusUnsupportedSoftware}, // the record needs no alignment
    };
    for (const auto& c : cases)
        EXPECT_EQ(zevLibrary_GetEnergyCounterRelease(c.state, c.measurement), c.expected)
            << "state " << c.state << ", measurement " << c.measurement;
    for (const unsigned char byte : record)
        EXPECT_EQ(byte, 0xA5);
    // The measurement is not written in any case, not even when both pointers are acceptable and
    // only the support is missing.
    for (const unsigned char byte : measurement)
        EXPECT_EQ(byte, 0x3C);
}

} // namespace
