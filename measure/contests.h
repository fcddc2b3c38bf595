// SPDX-License-Identifier: BSD-3-Clause
// What is timed, and against what. A contest is one export on one set of inputs: the
// implementations of it that run here and the peers a user would run instead, each a contender
// that makes its call ready for a length; its matches say which of zevra's contenders meets which
// peer: the one that would run on the processors its row serves. The benchmarks (bench/) and
// zevra-speed (tools/) time the same contests, and differ only in how they time and report them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "library/dispatch.h"
#include "measure/peers.h"

namespace zevra::measure {

// One call of a contender on its arrays (measure/arrays.h), ready to be timed.
using Call = std::function<void()>;

struct Contender {
    std::string name; // "portable AVX2", "libmvec AVX2", "plain loop AVX2"
    // A row's generation (a twin's: the Bulldozer row's); null for a peer, and for what has no row.
    const Generation* generation;
    // Fills the arrays for the length, the same values for every contender of the contest.
    std::function<Call(std::size_t length)> prepare;
};

// Indices of contenders: zevra's, and the peer it is compared with.
struct Match {
    std::size_t ours, peer;
};

struct Contest {
    std::string family;  // "Math", "Element-wise", "Reductions", "Generator"
    std::string subject; // "zevMath_Sin_V64f_V64f on [-1e6, 1e6]"
    std::string group;   // what a report sums up over: "sin on [-1e6, 1e6]", "Add"
    std::size_t shortest, longest; // the lengths it is timed at, of measure/arrays.h
    std::size_t bytesPerElement; // read and written
    std::vector<Contender> contenders; // the anchor first: the baseline the others are put beside
    std::vector<Match> matches;

    bool timedAt(std::size_t length) const { return shortest <= length && length <= longest; }
};

// Whether a generation's rows are what a processor of today runs: the portable code, in whatever
// lanes, tuned for no microarchitecture (the tuned kernels serve processors of 2008-2013). What
// has no row counts as today's.
bool servesCurrentProcessors(const Generation* generation);

// exp, log, sin and tan on their ordinary ranges and beyond, every row against glibc's scalar
// function (the generic row) and the vector functions of libmvec and SLEEF for its processors.
std::vector<Contest> mathContests();
// The element-wise functions, each row against the plain loop of its instruction sets.
std::vector<Contest> elementwiseContests();
// The reductions against OpenBLAS as this process loaded it: the rows of the core type's
// generation meet it, or, without a core type, the export as zevLibrary_Init chose its row here.
std::vector<Contest> reductionContests(const OpenBlasCore* core);
// Whether some reduction has a row of the core type's generation that runs here.
bool meetsRowHere(const OpenBlasCore& core);
// WELL1024a's words and doubles against std::mt19937's.
std::vector<Contest> generatorContests();

} // namespace zevra::measure
