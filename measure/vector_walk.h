// SPDX-License-Identifier: BSD-3-Clause
// Arrays walked through the vector functions of glibc's libmvec and SLEEF: whole vectors with
// unaligned loads and stores, the last few elements in a vector padded with ones, so that every
// element of any length is computed. One walk per register width, each compiled for the
// instruction sets its functions are called with (measure/CMakeLists.txt).
#pragma once

#include "zevra.h"

namespace zevra::measure {

// f is a function of one __m128d (two doubles in xmm0), of one __m256d (four in ymm0), or of one
// __m512d (eight in zmm0).
using VectorWalk = zevStatus(const void* f, const zev64f* x, zev64f* result, zevSize length);
VectorWalk walk128, walk256, walk512;

} // namespace zevra::measure
