// The three sweeps, each over every implementation of its family that runs here; each returns
// whether all passed, after printing their counts and times.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/sweeps/sweep.h"

namespace zevra::sweeps {

bool sweepMath(uint64_t inputsPerImplementation, unsigned workers);
bool sweepElementwise(uint64_t callsPerRow, unsigned workers);
bool sweepReductions(uint64_t callsPerRow, unsigned workers);

// Prints a line per tally, the failures, and the totals of one sweep; whether none failed.
bool report(const char* part, const std::vector<const Tally*>& tallies, const char* counted, double seconds, unsigned workers);

} // namespace zevra::sweeps
