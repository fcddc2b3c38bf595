// SPDX-License-Identifier: BSD-3-Clause
// The line that names the machine a measurement ran on, which every figure of a document carries.
#pragma once

#include <string>
#include <vector>

namespace zevra::machine {

// The processor as the library names it (after zevLibrary_Init), its family and model, how many
// processors the system has and whether a hypervisor says it runs them, the widest rows it runs,
// the processors this process may run on and the date: "AMD ... (family 26, model 2), 15
// processors under a hypervisor, AVX-512, timed on processors 12-14, 2027-01-04".
std::string line();

// "12-14", "0,2,5-7": processor numbers in ascending order, runs of them as ranges.
std::string processorList(const std::vector<int>& processors);

} // namespace zevra::machine
