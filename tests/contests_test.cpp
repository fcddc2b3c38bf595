// SPDX-License-Identifier: BSD-3-Clause
// The contests that the benchmarks and zevra-speed time (measure/contests.h): every match puts one
// of zevra's rows beside a peer of its own generation, the anchor comes first, the plain loops
// give the generic rows' bits (or the comparison would time different work), and the inputs
// hold what their labels say. The peers are optional: without them the contests only lose their
// contenders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "measure/arrays.h"
#include "measure/contests.h"
#include "zevra.h"

namespace {
using zevra::measure::Contest;

std::vector<Contest> contestsOf(std::vector<Contest> (*family)())
{
    zevLibrary_Init(); // the contests name the export's chosen row
    return family();
}

std::vector<Contest> allButReductions()
{
    std::vector<Contest> all;
    for (auto* family : {zevra::measure::mathContests, zevra::measure::elementwiseContests, zevra::measure::generatorContests})
        for (Contest& contest : contestsOf(family))
            all.push_back(std::move(contest));
    return all;
}

TEST(Contests, EveryMatchPutsARowBesideAPeerOfItsGeneration)
{
    const std::vector<Contest> contests = allButReductions();
    ASSERT_FALSE(contests.empty());
    std::set<std::string> subjects;
    for (const Contest& contest : contests) {
        SCOPED_TRACE(contest.subject);
        EXPECT_TRUE(subjects.insert(contest.subject).second) << "a subject twice";
        ASSERT_FALSE(contest.contenders.empty());
        EXPECT_FALSE(contest.matches.empty());
        EXPECT_LE(contest.shortest, contest.longest);
        std::set<std::string> names;
        for (const zevra::measure::Contender& contender : contest.contenders)
            EXPECT_TRUE(names.insert(contender.name).second) << contender.name << " twice";
        for (const zevra::measure::Match& match : contest.matches) {
            ASSERT_LT(match.ours, contest.contenders.size());
            ASSERT_LT(match.peer, contest.contenders.size());
            const auto& ours = contest.contenders[match.ours];
            const auto& peer = contest.contenders[match.peer];
            EXPECT_EQ(peer.generation, nullptr) << peer.name << " is a peer";
            if (contest.family != "Generator") {
                EXPECT_NE(ours.generation, nullptr) << ours.name << " is a row";
            }
        }
    }
}

TEST(Contests, TheAnchorComesFirst)
{
    for (const Contest& contest : contestsOf(zevra::measure::mathContests))
        EXPECT_EQ(contest.contenders.front().name, "glibc scalar") << contest.subject;
    for (const Contest& contest : contestsOf(zevra::measure::elementwiseContests))
        EXPECT_EQ(contest.contenders.front().name, "plain loop x86-64") << contest.subject;
}

// What one call leaves in the first four arrays, which hold the inputs and outputs of every
// element-wise function.
std::vector<unsigned char> arraysAfter(const zevra::measure::Contender& contender, std::size_t length)
{
    contender.prepare(length)();
    std::vector<unsigned char> bytes;
    for (unsigned slot = 0; slot < 4; ++slot) {
        const unsigned char* array = reinterpret_cast<const unsigned char*>(zevra::measure::arraySlot(slot));
        bytes.insert(bytes.end(), array, array + length * 8);
    }
    return bytes;
}

// Every plain loop this machine runs, against the generic row, around the lengths where the
// compiler's vector loops leave their remainders.
TEST(Contests, ThePlainLoopsGiveTheGenericRowsBits)
{
    std::size_t compared = 0;
    for (const Contest& contest : contestsOf(zevra::measure::elementwiseContests)) {
        const zevra::measure::Contender* generic = nullptr;
        for (const auto& contender : contest.contenders)
            if (contender.name == "portable")
                generic = &contender;
        ASSERT_NE(generic, nullptr) << contest.subject;
        for (const auto& contender : contest.contenders) {
            if (contender.name.rfind("plain loop", 0) != 0)
                continue;
            for (const std::size_t length : {std::size_t(1), std::size_t(63), std::size_t(200)}) {
                const std::vector<unsigned char> plain = arraysAfter(contender, length), portable = arraysAfter(*generic, length);
                const auto differ = std::mismatch(plain.begin(), plain.end(), portable.begin()).first;
                EXPECT_TRUE(differ == plain.end()) << contest.subject << ", " << contender.name << ", " << length
                                                   << " elements: byte " << (differ - plain.begin()) << " of the arrays differs";
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 46u * 3);
}

// Each mix of large arguments holds its share of each call's elements, rounded, and is timed only
// where that is one at least; the ordinary range holds none.
TEST(Contests, TheMixesOfLargeArgumentsHoldTheirShares)
{
    struct Mix {
        const char* range;
        double share;
    };
    const Mix mixes[] = {{"[-10, 10]", 0},
                         {"[-10, 10], 0.1% from [-1e6, 1e6]", 0.001},
                         {"[-10, 10], 1% from [-1e6, 1e6]", 0.01},
                         {"[-10, 10], 10% from [-1e6, 1e6]", 0.1}};
    std::size_t found = 0;
    for (const Contest& contest : contestsOf(zevra::measure::mathContests))
        for (const Mix& mix : mixes) {
            if (contest.group != std::string("sin on ") + mix.range && contest.group != std::string("tan on ") + mix.range)
                continue;
            ++found;
            EXPECT_EQ(contest.timedAt(10), mix.share == 0 || mix.share >= 0.1) << contest.group;
            EXPECT_EQ(contest.timedAt(100), mix.share == 0 || mix.share >= 0.01) << contest.group;
            for (const std::size_t length : {std::size_t(1) << 10, std::size_t(1) << 16}) {
                EXPECT_TRUE(contest.timedAt(length));
                contest.contenders.front().prepare(length);
                const double* x = reinterpret_cast<const double*>(zevra::measure::arraySlot(0));
                std::size_t large = 0;
                for (std::size_t i = 0; i < length; ++i)
                    large += std::fabs(x[i]) > 10;
                EXPECT_EQ(large, std::size_t(std::lround(double(length) * mix.share))) << contest.group << ", " << length;
            }
        }
    EXPECT_EQ(found, 2 * std::size(mixes));
}

} // namespace
