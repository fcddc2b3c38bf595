// SPDX-License-Identifier: BSD-3-Clause
// What zevra is compared with besides its own rows and the plain loops: glibc's scalar functions
// in a loop, the vector functions of glibc's libmvec and of SLEEF (Debian's libsleef-dev), and
// OpenBLAS's dot products (libopenblas-dev). The libraries are opened at run time (dlopen), each
// once, the first time a program asks for it, so that nothing needs them to build or to test;
// where one is absent, or lacks a function, what it would have timed is left out and peerNotes()
// says so.
#pragma once

#include <string>
#include <vector>

#include "base/computational_exports.h"
#include "library/dispatch.h"
#include "measure/math_functions.h"
#include "measure/vector_walk.h"

namespace zevra::measure {

// A vector function of libmvec or SLEEF, walked over arrays, and the rows that meet it: those of
// the generation whose processors would run its instruction set.
struct MathPeer {
    std::string name; // "libmvec AVX2"
    const Generation* generation;
    VectorWalk* walk;
    const void* vector;

    zevStatus operator()(const zev64f* x, zev64f* result, zevSize length) const { return walk(vector, x, result, length); }
};

// The vector functions of a Math function that this machine runs, for every generation.
std::vector<MathPeer> mathPeersOf(const MathExport& function);

// glibc's scalar function of the same name, in a loop compiled -O3 for baseline x86-64: what the
// generic rows meet.
MathFunction* glibcLoopOf(Function function);

// OpenBLAS's core types, as OPENBLAS_CORETYPE names them, and the rows that meet each: what
// OpenBLAS runs on the processors of that generation. The portable rows meet Prescott, the core
// type OpenBLAS takes for an x86-64 processor it does not know. The Bulldozer kernels run on
// Piledriver processors too (their chain reaches the Bulldozer generation), where OpenBLAS runs
// its Piledriver kernels; those use FMA3, while its Bulldozer kernels use FMA4, which processors
// made today lack.
struct OpenBlasCore {
    const char* name;
    const Generation* generation;
};
inline constexpr OpenBlasCore openblasCores[] = {
    {"Prescott", &generations::portable}, {"Nehalem", &generations::nehalem}, {"Sandybridge", &generations::sandybridge},
    {"Bulldozer", &generations::bulldozer}, {"Piledriver", &generations::bulldozer}, {"Atom", &generations::bonnell},
};

// OpenBLAS picks its kernels once, when it is loaded, from OPENBLAS_CORETYPE or else from the
// processor: the name of the core type it picked, empty where it was not found. It runs on one
// thread, as the kernels do.
std::string openblasCoreName();

// X(export): the reductions that OpenBLAS computes, each by its dot product (a sum of squares as
// the dot product of x with itself), in namespace openblas under the export's name.
#define ZEVRA_OPENBLAS_PEERS(X)              \
    X(zevCore_DotProduct_V32fV32f_S32f)      \
    X(zevCore_DotProduct_V64fV64f_S64f)      \
    X(zevCore_SumSquares_V32f_S32f)          \
    X(zevCore_SumSquares_V64f_S64f)
namespace openblas {
ZEVRA_OPENBLAS_PEERS(ZEVRA_DECLARE_IMPLEMENTATION)
}

// What was left out, and why, in the order found.
const std::vector<std::string>& peerNotes();

} // namespace zevra::measure
