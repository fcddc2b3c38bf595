// The Math functions' anchor: a loop over glibc's scalar function of the same name
// (math/functions.h), compiled with -O3 for baseline x86-64.
#pragma once

#include <cmath>

#include "math/functions.h"
#include "zevra.h"

namespace zevra::bench {

template <double (*function)(double)>
[[gnu::noinline]] zevStatus glibcLoop(const zev64f* x, zev64f* result, zevSize n)
{
    for (zevSize i = 0; i < n; ++i)
        result[i] = function(x[i]);
    return zevStatusOk;
}

#define ZEVRA_GLIBC(exportName, name, ...) \
    inline double glibc_##name(double x) { return std::name(x); }
ZEVRA_MATH_FUNCTIONS(ZEVRA_GLIBC)
#undef ZEVRA_GLIBC

} // namespace zevra::bench
