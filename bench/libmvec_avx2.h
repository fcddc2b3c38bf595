// Loops over glibc's libmvec AVX2 functions (_ZGVdN4v_exp and the others), four elements per
// call: the vector functions that the Math kernels in AVX lanes are measured against.
#pragma once

#include "zevra.h"

namespace zevra::bench {

zevStatus libmvecExp(const zev64f* x, zev64f* result, zevSize length);
zevStatus libmvecLog(const zev64f* x, zev64f* result, zevSize length);
zevStatus libmvecSin(const zev64f* x, zev64f* result, zevSize length);
zevStatus libmvecTan(const zev64f* x, zev64f* result, zevSize length);

} // namespace zevra::bench
