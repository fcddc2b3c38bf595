// SPDX-License-Identifier: BSD-3-Clause
// The contests of measure/contests.h, which zevra-speed times as well: every contender of each,
// at every length it is timed at, as "<family>:<subject>/<contender>/<length>", for example
// "math:zevMath_Sin_V64f_V64f on [-1e6, 1e6]/portable AVX-512/65536"; the reporter gives each
// contender against the contest's anchor and each match. OpenBLAS is loaded as the environment
// says (OPENBLAS_CORETYPE, or its own choice), and meets the export as zevLibrary_Init chose its
// row. The element-wise functions whose outputs are the most often that large are timed at
// 16 M elements as well, where the rows stream their outputs and the plain loops do not, and the
// floating-point ones of those meet there, and at 4 M, a plain loop that streams its output too
// (bench/streaming_triad.cpp), as do their AVX2 and AVX-512 rows with the streaming threshold
// lowered so that they stream at both lengths ("portable AVX-512 streamed"). The Math functions are timed at 1, 4, 16 and 32 elements besides,
// where a call's fixed costs and its last partial vector decide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/streaming.h"
#include "bench/reporter.h"
#include "bench/streaming_triad.h"
#include "measure/arrays.h"
#include "measure/contests.h"
#include "measure/this_machine.h"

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

constexpr std::size_t shortMathLengths[] = {1, 4, 16, 32};

// The streamed floating-point subjects and the plain streaming loops they meet, of each width.
template <class T>
struct Triads {
    const char* subjects[3];
    void (*wide)(const T*, const T*, T*, std::size_t);
    void (*narrow)(const T*, const T*, T*, std::size_t);
};
constexpr Triads<zev64f> triads64f = {
    {"zevCore_Add_V64fV64f_V64f", "zevCore_Subtract_V64fV64f_V64f", "zevCore_Multiply_V64fV64f_V64f"}, streaming::add64f512, streaming::add64f256};
constexpr Triads<zev32f> triads32f = {
    {"zevCore_Add_V32fV32f_V32f", "zevCore_Subtract_V32fV32f_V32f", "zevCore_Multiply_V32fV32f_V32f"}, streaming::add32f512, streaming::add32f256};
constexpr const char* wideTriad = "plain streaming add 64-byte";
constexpr const char* narrowTriad = "plain streaming add 32-byte";

template <class T>
void timeTriad(benchmark::State& state, void (*triad)(const T*, const T*, T*, std::size_t))
{
    const std::size_t n = std::size_t(state.range(0));
    const measure::Array<T> x(n, 0), y(n, 1), result(n, 2);
    for (auto _ : state) {
        triad(x.data, y.data, result.data, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * 3 * sizeof(T)));
}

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

// The row as it is where its output streams, whatever the size of the last-level cache: a
// machine whose cache is reported larger than the arrays (under a hypervisor, say) would not
// stream them.
void timeStreamed(benchmark::State& state, const measure::Contender* contender, std::size_t bytesPerElement)
{
    const zevSize threshold = streamingThreshold;
    streamingThreshold = 0;
    timeContender(state, contender, bytesPerElement);
    streamingThreshold = threshold;
}

template <class T>
void registerTriads(const Triads<T>& triads, const Contest& contest, const std::string& subject, const std::vector<std::size_t>& lengths)
{
    if (!measure::thisMachineRuns("avx512"))
        return;
    for (const char* streamed : triads.subjects) {
        if (subject != std::string("elementwise:") + streamed)
            continue;
        Subject& described = subjects()[subject];
        for (const auto& [row, triad] : {std::pair{"portable AVX-512", wideTriad}, std::pair{"portable AVX2", narrowTriad}}) {
            const std::string always = std::string(row) + " streamed";
            described.matches.emplace_back(row, triad);
            described.matches.emplace_back(always, triad);
            for (const measure::Contender& contender : contest.contenders)
                if (contender.name == row)
                    for (const std::size_t length : lengths)
                        if (length >= measure::lengths[std::size(measure::lengths) - 1])
                            benchmark::RegisterBenchmark((subject + "/" + always).c_str(), timeStreamed, &contender, contest.bytesPerElement)
                                ->Arg(int64_t(length));
        }
        for (const std::size_t length : lengths)
            if (length >= measure::lengths[std::size(measure::lengths) - 1]) {
                benchmark::RegisterBenchmark((subject + "/" + wideTriad).c_str(), timeTriad<T>, triads.wide)->Arg(int64_t(length));
                benchmark::RegisterBenchmark((subject + "/" + narrowTriad).c_str(), timeTriad<T>, triads.narrow)->Arg(int64_t(length));
            }
    }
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
        if (contest.family == "Math" && contest.timedAt(measure::lengths[0]))
            lengths.insert(lengths.begin(), std::begin(shortMathLengths), std::end(shortMathLengths));
        registerTriads(triads64f, contest, subject, lengths);
        registerTriads(triads32f, contest, subject, lengths);
        for (const std::size_t length : lengths)
            for (const measure::Contender& contender : contest.contenders)
                benchmark::RegisterBenchmark((subject + "/" + contender.name).c_str(), timeContender, &contender, contest.bytesPerElement)
                    ->Arg(int64_t(length));
    }
}

} // namespace zevra::bench
