// The vector libraries the Math functions are compared with, as array functions: glibc's libmvec
// and SLEEF (u10, AVX2), four elements per call. Null where the library was not found at
// configure time (bench/CMakeLists.txt); they need AVX2 to run.
#pragma once

#include "zevra.h"

namespace zevra::bench {

using ArrayFunction = zevStatus(const zev64f*, zev64f*, zevSize);

struct Peers {
    ArrayFunction* exp;
    ArrayFunction* log;
    ArrayFunction* sin;
    ArrayFunction* tan;
};

extern const Peers libmvecAvx2;
extern const Peers sleefU10Avx2;

} // namespace zevra::bench
