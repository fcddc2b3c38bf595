// SPDX-License-Identifier: BSD-3-Clause
// The three sweeps, each over every implementation of its family that runs here; each returns
// whether all passed, after printing their counts and times.
#pragma once

#include <cstdint>

namespace zevra::sweeps {

bool sweepMath(uint64_t inputsPerImplementation, unsigned workers);
bool sweepElementwise(uint64_t callsPerRow, unsigned workers);
bool sweepReductions(uint64_t callsPerRow, unsigned workers);

} // namespace zevra::sweeps
