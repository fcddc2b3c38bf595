// Built with -msse4.1, like the SSE4 functions it calls.
#include <immintrin.h>

#include "tools/vector_walk.h"

namespace zevra::speed {

zevStatus walk128(const void* f, const zev64f* x, zev64f* result, zevSize length)
{
    return walkVectors(reinterpret_cast<__m128d (*)(__m128d)>(const_cast<void*>(f)), x, result, length);
}

} // namespace zevra::speed
