// The vector libraries the Math functions are compared with, as array functions: glibc's libmvec
// and SLEEF (u10, AVX2), four elements per call, under the names math/functions.h gives each
// function. Null where the library was not found at configure time (bench/CMakeLists.txt); they
// need AVX2 to run.
#pragma once

#include <cstddef>

#include "math/functions.h"
#include "zevra.h"

namespace zevra::bench {

using ArrayFunction = zevStatus(const zev64f*, zev64f*, zevSize);

#define ZEVRA_COUNT(...) +1
inline constexpr std::size_t mathFunctionCount = 0 ZEVRA_MATH_FUNCTIONS(ZEVRA_COUNT);
#undef ZEVRA_COUNT

// In the order of ZEVRA_MATH_FUNCTIONS.
struct Peers {
    ArrayFunction* of[mathFunctionCount];
};

extern const Peers libmvecAvx2;
extern const Peers sleefU10Avx2;

} // namespace zevra::bench
