// SPDX-License-Identifier: BSD-3-Clause
// The contests of measure/contests.h, which zevra-speed times as well: every contender of each,
// at every length it is timed at, as "<family>:<subject>/<contender>/<length>", for example
// "math:zevMath_Sin_V64f_V64f on [-1e6, 1e6]/portable AVX-512/65536"; the reporter gives each
// contender against the contest's anchor and each match. OpenBLAS is loaded as the environment
// says (OPENBLAS_CORETYPE, or its own choice), and meets the export as zevLibrary_Init chose its
// row. The element-wise functions whose outputs are the most often that large are timed at
// 16 M elements as well, where the rows stream their outputs and the plain loops do not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "bench/reporter.h"
#include "measure/arrays.h"
#include "measure/contests.h"

namespace zevra::bench {
namespace {

using measure::Contest;

// The benchmarks' names for the families.
struct Family {
    const char* name;
    const char* prefix;
};
constexpr Family families[] = {{"Math", "math:"}, {"Element-wise", "elementwise:"}, {"Reductions", "reductions:"}, {"Generator", "generator:"}};

const char* const streamingSubjects[] = {
    "zevCore_Add_V64fV64f_V64f",      "zevCore_Add_V32fV32f_V32f",      "zevCore_Add_V8uV8u_V16u",
    "zevCore_Subtract_V64fV64f_V64f", "zevCore_Subtract_V32fV32f_V32f", "zevCore_Subtract_V8uV8u_V16u",
    "zevCore_Multiply_V64fV64f_V64f", "zevCore_Multiply_V32fV32f_V32f", "zevCore_Multiply_V8uV8u_V16u",
};

void timeContender(benchmark::State& state, const measure::Contender* contender, std::size_t bytesPerElement)
{
    const std::size_t n = std::size_t(state.range(0));
    const measure::Call call = contender->prepare(n);
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * bytesPerElement));
}

} // namespace

void registerContests()
{
    // Kept for the whole run: the benchmarks point at their contenders.
    static std::vector<Contest> contests;
    for (auto* family : {measure::mathContests, measure::elementwiseContests, measure::generatorContests})
        for (Contest& contest : family())
            contests.push_back(std::move(contest));
    for (Contest& contest : measure::reductionContests(nullptr))
        contests.push_back(std::move(contest));
    for (const Contest& contest : contests) {
        const auto family = std::find_if(std::begin(families), std::end(families), [&](const Family& f) { return contest.family == f.name; });
        const std::string subject = (family != std::end(families) ? family->prefix : "") + contest.subject;
        Subject& described = subjects()[subject];
        described.anchor = contest.contenders.front().name;
        for (const measure::Match& match : contest.matches)
            described.matches.emplace_back(contest.contenders[match.ours].name, contest.contenders[match.peer].name);
        std::vector<std::size_t> lengths;
        for (const std::size_t length : measure::lengths)
            if (contest.timedAt(length))
                lengths.push_back(length);
        if (std::find(std::begin(streamingSubjects), std::end(streamingSubjects), contest.subject) != std::end(streamingSubjects))
            lengths.push_back(measure::streamingLength);
        for (const std::size_t length : lengths)
            for (const measure::Contender& contender : contest.contenders)
                benchmark::RegisterBenchmark((subject + "/" + contender.name).c_str(), timeContender, &contender, contest.bytesPerElement)
                    ->Arg(int64_t(length));
    }
}

} // namespace zevra::bench
