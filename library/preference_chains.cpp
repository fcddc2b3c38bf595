// SPDX-License-Identifier: BSD-3-Clause
// Which generations' kernels each microarchitecture may run, best first.
#include "library/dispatch.h"
#include "cpu/microarchitecture_codes.h"

namespace zevra {
namespace {
using namespace codes;

// Each chain starts with its own generation and ends with 0, which stands for any processor.
constexpr zevCpuMicroarchitecture anyProcessor[] = {0};
constexpr zevCpuMicroarchitecture prescott[] = {Prescott, 0};
// Conroe, Penryn and Nehalem share one set of five generations, each putting itself first, so a
// change to the set belongs in all three chains.
constexpr zevCpuMicroarchitecture conroe[] = {Conroe, Penryn, Nehalem, SandyBridge, IvyBridge, 0};
constexpr zevCpuMicroarchitecture penryn[] = {Penryn, Conroe, Nehalem, SandyBridge, IvyBridge, 0};
// Bonnell and Saltwell name only each other before 0, so a kernel listed for Nehalem is not
// preferred here.
constexpr zevCpuMicroarchitecture bonnell[] = {Bonnell, Saltwell, 0};
constexpr zevCpuMicroarchitecture nehalem[] = {Nehalem, Penryn, Conroe, SandyBridge, IvyBridge, 0};
constexpr zevCpuMicroarchitecture sandyBridge[] = {SandyBridge, Nehalem, Penryn, Conroe, IvyBridge, 0};
constexpr zevCpuMicroarchitecture saltwell[] = {Saltwell, Bonnell, 0};
constexpr zevCpuMicroarchitecture ivyBridge[] = {IvyBridge, SandyBridge, Nehalem, Penryn, Conroe, 0};
// No other chain names Haswell, so its entry matters to this one alone.
constexpr zevCpuMicroarchitecture haswell[] = {Haswell, IvyBridge, SandyBridge, Nehalem, Penryn, Conroe, 0};
// P5 appears only as a fallback here and has no chain of its own.
constexpr zevCpuMicroarchitecture knightsFerry[] = {KnightsFerry, KnightsCorner, P5, 0};
constexpr zevCpuMicroarchitecture knightsCorner[] = {KnightsCorner, KnightsFerry, P5, 0};
constexpr zevCpuMicroarchitecture k8[] = {K8, Nehalem, 0};
constexpr zevCpuMicroarchitecture k10[] = {K10, Nehalem, 0};
constexpr zevCpuMicroarchitecture bobcat[] = {Bobcat, Jaguar, Nehalem, 0};
// The three related generations come before the Intel ones: a Piledriver kernel ranks above an
// IvyBridge one.
constexpr zevCpuMicroarchitecture bulldozer[] = {Bulldozer, Piledriver, Steamroller, IvyBridge, SandyBridge, Nehalem, 0};
constexpr zevCpuMicroarchitecture piledriver[] = {Piledriver, Steamroller, Bulldozer, IvyBridge, SandyBridge, Nehalem, 0};
constexpr zevCpuMicroarchitecture jaguar[] = {Jaguar, Bobcat, Nehalem, 0};
constexpr zevCpuMicroarchitecture steamroller[] = {Steamroller, Piledriver, Bulldozer, IvyBridge, SandyBridge, Nehalem, 0};

struct ChainOf {
    zevCpuMicroarchitecture microarchitecture;
    // The pointer carries no length, so the closing 0 is a reader's only end mark.
    const zevCpuMicroarchitecture* chain;
};

// A chain takes effect only through its row here; without one, the lookup gives the chain for any
// processor.
constexpr ChainOf chains[] = {
    {Prescott, prescott},         {Conroe, conroe},       {Penryn, penryn},
    {Bonnell, bonnell},           {Nehalem, nehalem},     {SandyBridge, sandyBridge},
    {Saltwell, saltwell},         {IvyBridge, ivyBridge}, {Haswell, haswell},
    {KnightsFerry, knightsFerry}, {KnightsCorner, knightsCorner},
    {K8, k8},                     {K10, k10},             {Bobcat, bobcat},
    {Bulldozer, bulldozer},       {Piledriver, piledriver},
    {Jaguar, jaguar},             {Steamroller, steamroller},
};

} // namespace

// The result is never null and points to static storage, so describeProcessor can keep the pointer
// without copying or freeing.
const zevCpuMicroarchitecture* preferenceChainOf(zevCpuMicroarchitecture microarchitecture)
{
    for (const ChainOf& entry : chains)
        if (entry.microarchitecture == microarchitecture)
            return entry.chain;
    // P5, for example, matches no row and gets {0}.
    return anyProcessor;
}

} // namespace zevra
