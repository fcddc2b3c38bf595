// SPDX-License-Identifier: BSD-3-Clause
// Short names for the x86 microarchitecture codes, for the tables that list many of them (the
// decoding rules, the preference chains). Each is the zevra.h constant of the same name.
#pragma once

#include "zevra.h"

namespace zevra::codes {

// Gives generation codes as compile-time constants in a namespace of their own, so that tables
// write them bare only where their file asks with using namespace codes, as the decoding rules do.
// None stands for an unknown generation: the decoder returns a plain 0 for that, and the same 0
// ends a preference chain.
inline constexpr zevCpuMicroarchitecture P5 = zevCpuMicroarchitectureP5;
inline constexpr zevCpuMicroarchitecture Willamette = zevCpuMicroarchitectureWillamette;
inline constexpr zevCpuMicroarchitecture Prescott = zevCpuMicroarchitecturePrescott;
inline constexpr zevCpuMicroarchitecture Conroe = zevCpuMicroarchitectureConroe;
inline constexpr zevCpuMicroarchitecture Penryn = zevCpuMicroarchitecturePenryn;
inline constexpr zevCpuMicroarchitecture Bonnell = zevCpuMicroarchitectureBonnell;
inline constexpr zevCpuMicroarchitecture Nehalem = zevCpuMicroarchitectureNehalem;
inline constexpr zevCpuMicroarchitecture SandyBridge = zevCpuMicroarchitectureSandyBridge;
inline constexpr zevCpuMicroarchitecture Saltwell = zevCpuMicroarchitectureSaltwell;
inline constexpr zevCpuMicroarchitecture IvyBridge = zevCpuMicroarchitectureIvyBridge;
inline constexpr zevCpuMicroarchitecture Haswell = zevCpuMicroarchitectureHaswell;
inline constexpr zevCpuMicroarchitecture KnightsFerry = zevCpuMicroarchitectureKnightsFerry;
inline constexpr zevCpuMicroarchitecture KnightsCorner = zevCpuMicroarchitectureKnightsCorner;

inline constexpr zevCpuMicroarchitecture K8 = zevCpuMicroarchitectureK8;
inline constexpr zevCpuMicroarchitecture K10 = zevCpuMicroarchitectureK10;
inline constexpr zevCpuMicroarchitecture Bobcat = zevCpuMicroarchitectureBobcat;
// Within AMD family 0x15, models 0 and 1 decode to this, but model 2 goes to Piledriver although
// its extended model is also 0. Model 0x30 has extended model 3 and gives Steamroller.
inline constexpr zevCpuMicroarchitecture Bulldozer = zevCpuMicroarchitectureBulldozer;
inline constexpr zevCpuMicroarchitecture Piledriver = zevCpuMicroarchitecturePiledriver;
inline constexpr zevCpuMicroarchitecture Jaguar = zevCpuMicroarchitectureJaguar;
inline constexpr zevCpuMicroarchitecture Steamroller = zevCpuMicroarchitectureSteamroller;

} // namespace zevra::codes
