// SPDX-License-Identifier: BSD-3-Clause
#include "tools/machine.h"

#include <cpuid.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "measure/this_machine.h"
#include "zevra.h"

namespace zevra::machine {

// Describes the computer a measurement ran on by appending to one string, clause by clause. The
// processor's name comes from the library, the family and model from CPUID, and the processor
// counts from the system. Whatever cannot be found out is left out or replaced by a general
// phrase, so a failing query does not stop the rest. The list of processors is gathered in
// ascending order, which the range formatting relies on to recognise neighbours.
std::string processorList(const std::vector<int>& processors)
{
    std::string list;
    for (std::size_t i = 0; i < processors.size(); ++i) {
        std::size_t last = i;
        // Extends the run while the next number is one higher: {0, 2, 5, 6, 7} gives runs 0, 2 and
        // 5 to 7, written "0,2,5-7".
        while (last + 1 < processors.size() && processors[last + 1] == processors[last] + 1)
            ++last;
        if (!list.empty())
            list += ',';
        list += std::to_string(processors[i]);
        if (last > i) {
            list += '-';
            list += std::to_string(processors[last]);
        }
        i = last;
    }
    return list;
}

std::string line()
{
    char text[256];
    zevSize length = sizeof text;
    std::string name = zevLibrary_GetString(zevEnumerationCpuFullName, 0, text, &length) == zevStatusOk
                           ? std::string(text, strnlen(text, length))
                           : std::string("an x86-64 processor");
    zevCpuMicroarchitecture microarchitecture;
    // The first call was given this variable's address, so the full capacity is set again before
    // the buffer is reused.
    length = sizeof text;
    if (zevLibrary_GetCpuMicroarchitecture(&microarchitecture) == zevStatusOk && microarchitecture != zevCpuMicroarchitectureUnknown &&
        zevLibrary_GetString(zevEnumerationCpuMicroarchitecture, zev32u(microarchitecture), text, &length) == zevStatusOk)
        name += ", " + std::string(text, strnlen(text, length));
    unsigned eax, ebx, ecx, edx;
    bool hypervisor = false;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        const unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
        // The extended family is added only when the base family is 15: 15 + 11 gives 26. The
        // extended model becomes the upper four bits of the model.
        const unsigned displayFamily = family == 0xF ? family + ((eax >> 20) & 0xFF) : family;
        const unsigned displayModel = family == 0x6 || family == 0xF ? model + (((eax >> 16) & 0xF) << 4) : model;
        name += " (family " + std::to_string(displayFamily) + ", model " + std::to_string(displayModel) + ")";
        hypervisor = (ecx >> 31) & 1;
    }
    name += ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors" + (hypervisor ? " under a hypervisor" : "");
    name += measure::thisMachineRuns("avx512") ? ", AVX-512" : measure::thisMachineRuns("avx2") ? ", AVX2" : ", without AVX2";
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    // If the call fails, the vector stays empty and the "timed on" clause is dropped.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int processor = 0; processor < CPU_SETSIZE; ++processor)
            if (CPU_ISSET(processor, &set))
                processors.push_back(processor);
    if (!processors.empty())
        name += ", timed on processor" + std::string(processors.size() > 1 ? "s " : " ") + processorList(processors);
    const std::time_t now = std::time(nullptr);
    char date[32];
    if (std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now)))
        name += std::string(", ") + date;
    return name;
}

} // namespace zevra::machine
