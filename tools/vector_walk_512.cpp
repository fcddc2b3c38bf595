// Built with the AVX-512 rows' instruction sets: the AVX-512 functions take and give their eight
// doubles in zmm0.
#include <immintrin.h>

#include "tools/vector_walk.h"

namespace zevra::speed {

zevStatus walk512(const void* f, const zev64f* x, zev64f* result, zevSize length)
{
    return walkVectors(reinterpret_cast<__m512d (*)(__m512d)>(const_cast<void*>(f)), x, result, length);
}

} // namespace zevra::speed
