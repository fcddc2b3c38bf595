// Built with -mavx: the AVX and the AVX2 functions both take and give their four doubles in ymm0.
#include <immintrin.h>

#include "tools/vector_walk.h"

namespace zevra::speed {

zevStatus walk256(const void* f, const zev64f* x, zev64f* result, zevSize length)
{
    return walkVectors(reinterpret_cast<__m256d (*)(__m256d)>(const_cast<void*>(f)), x, result, length);
}

} // namespace zevra::speed
