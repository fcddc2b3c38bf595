// SPDX-License-Identifier: BSD-3-Clause
// Compiled once per register width (measure/CMakeLists.txt): ZEVRA_MEASURE_COPY names the walk,
// and the copy's instruction sets, those of the functions it calls, give the widest vectors it
// passes, in registers.
#include "measure/vector_walk.h"

#include <immintrin.h>

#include <cstring>

namespace zevra::measure {

zevStatus ZEVRA_MEASURE_COPY(const void* function, const zev64f* x, zev64f* result, zevSize length)
{
#if defined(__AVX512F__)
    using Vector = __m512d;
#elif defined(__AVX__)
    using Vector = __m256d;
#else
    using Vector = __m128d;
#endif
    const auto f = reinterpret_cast<Vector (*)(Vector)>(const_cast<void*>(function));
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

} // namespace zevra::measure
