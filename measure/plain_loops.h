// SPDX-License-Identifier: BSD-3-Clause
// The element-wise functions as plain loops: the portable loops left entirely to the compiler's
// vectoriser, compiled -O3 once for the instruction sets of each kind of row they meet. They are
// what a user writes instead of calling zevra, and what each row's own vector phases and
// streaming stores must beat.
#pragma once

#include "base/computational_exports.h"
#include "library/dispatch.h"
#include "zevra.h"

// X(namespace, name, generation, instruction set): the rows of the generation meet the loops of
// the namespace, which run where this machine runs the instruction set (measure/this_machine.h).
// measure/CMakeLists.txt gives each namespace its compile options.
#define ZEVRA_PLAIN_LOOPS(X)                                       \
    X(plain_x86_64, "plain loop x86-64", portable, "sse2")         \
    X(plain_sse4_1, "plain loop SSE4.1", nehalem, "sse4.1")        \
    X(plain_avx2, "plain loop AVX2", avx2, "avx2")                 \
    X(plain_avx512, "plain loop AVX-512", avx512, "avx512")

#define ZEVRA_PLAIN_LOOP_FUNCTIONS(X) ZEVRA_ELEMENTWISE_EXPORTS(X)

namespace zevra::measure {

// The loops of one namespace, under the exports' names.
struct PlainLoops {
#define ZEVRA_PLAIN_POINTER(name, ...) decltype(::name)* name;
    ZEVRA_PLAIN_LOOP_FUNCTIONS(ZEVRA_PLAIN_POINTER)
#undef ZEVRA_PLAIN_POINTER
};

#define ZEVRA_DECLARE_PLAIN_LOOP(name, ...) decltype(::name) name;
#define ZEVRA_DECLARE_PLAIN_LOOPS(space, ...)                     \
    namespace space {                                             \
    ZEVRA_PLAIN_LOOP_FUNCTIONS(ZEVRA_DECLARE_PLAIN_LOOP)          \
    extern const PlainLoops loops;                                \
    }
ZEVRA_PLAIN_LOOPS(ZEVRA_DECLARE_PLAIN_LOOPS)
#undef ZEVRA_DECLARE_PLAIN_LOOPS
#undef ZEVRA_DECLARE_PLAIN_LOOP

struct PlainLoopSet {
    const char* name;
    const Generation* generation;
    const char* instructionSet;
    const PlainLoops* loops;
};

inline constexpr PlainLoopSet plainLoopSets[] = {
#define ZEVRA_PLAIN_LOOP_SET(space, name, generation, instructionSet) {name, &generations::generation, instructionSet, &space::loops},
    ZEVRA_PLAIN_LOOPS(ZEVRA_PLAIN_LOOP_SET)
#undef ZEVRA_PLAIN_LOOP_SET
};

} // namespace zevra::measure
