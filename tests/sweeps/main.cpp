// SPDX-License-Identifier: BSD-3-Clause
// zevra_sweeps: the long sweeps of every kernel that runs on this machine.
//
//   zevra_sweeps math [inputs]        every Math implementation on 10^8 inputs (or `inputs`)
//   zevra_sweeps elementwise [calls]  every tuned and AVX2 element-wise row, 10^7 calls each
//   zevra_sweeps reductions [calls]   every reduction kernel, 10^7 calls each
//
// Each prints, per implementation, what it counted and the processor time spent on it (summed
// over the workers), then the totals, and exits with 1 after printing the first failure of any of
// them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/sweeps/parts.h"
#include "tests/sweeps/sweep.h"

int main(int argc, char** argv)
{
    using namespace zevra::sweeps;
    const std::string part = argc > 1 ? argv[1] : "";
    const uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const unsigned workers = workerCount();
    bool passed;
    if (part == "math")
        passed = sweepMath(count ? count : 100'000'000, workers);
    else if (part == "elementwise")
        passed = sweepElementwise(count ? count : 10'000'000, workers);
    else if (part == "reductions")
        passed = sweepReductions(count ? count : 10'000'000, workers);
    else {
        std::fprintf(stderr, "usage: %s math|elementwise|reductions [count]\n", argv[0]);
        return 2;
    }
    return passed ? 0 : 1;
}
