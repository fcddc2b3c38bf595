// Arrays walked through the vector functions of glibc's libmvec and SLEEF, which zevra-speed
// finds at run time: whole vectors with unaligned loads and stores, the last few elements in a
// vector padded with ones, so that every element of any length is computed. One walk per
// register width, each built for the instruction set its functions are called with
// (tools/CMakeLists.txt); the template is always inlined, so neither shares code with the other.
#pragma once

#include <cstring>

#include "base/inline.h"
#include "zevra.h"

namespace zevra::speed {


// f is a function of one __m128d (two doubles in xmm0), of one __m256d (four in ymm0), or of one
// __m512d (eight in zmm0).
zevStatus walk128(const void* f, const zev64f* x, zev64f* result, zevSize length);
zevStatus walk256(const void* f, const zev64f* x, zev64f* result, zevSize length);
zevStatus walk512(const void* f, const zev64f* x, zev64f* result, zevSize length);

template <class Vector>
ZEVRA_ALWAYS_INLINE zevStatus walkVectors(Vector (*f)(Vector), const zev64f* x, zev64f* result, zevSize length)
{
    constexpr zevSize lanes = sizeof(Vector) / sizeof(zev64f);
    zevSize i = 0;
    Vector v;
    for (; i + lanes <= length; i += lanes) {
        std::memcpy(&v, x + i, sizeof v);
        v = f(v);
        std::memcpy(result + i, &v, sizeof v);
    }
    if (i < length) {
        zev64f padded[lanes];
        for (zevSize k = 0; k < lanes; ++k)
            padded[k] = i + k < length ? x[i + k] : 1.0;
        std::memcpy(&v, padded, sizeof v);
        v = f(v);
        std::memcpy(padded, &v, sizeof v);
        std::memcpy(result + i, padded, (length - i) * sizeof(zev64f));
    }
    return zevStatusOk;
}

} // namespace zevra::speed
