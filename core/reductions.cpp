// SPDX-License-Identifier: BSD-3-Clause
// Portable reductions: one accumulator in the element's own format, starting at +0.0, adding
// the terms strictly in index order. This order defines the portable result; without
// reassociation the compiler cannot reorder it.
#include "base/memory.h"
#include "zevra.h"

namespace zevra::portable {
namespace {

template <class T>
inline T dotProduct(const T* x, const T* y, zevSize length)
{
    T sum = T(0);
    for (zevSize i = 0; i < length; ++i) {
        const T term = unalignedLoad(x + i) * unalignedLoad(y + i);
        sum = sum + term;
    }
    return sum;
}

} // namespace

zevStatus zevCore_DotProduct_V32fV32f_S32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length)
{
    unalignedStore(result, dotProduct(x, y, length));
    return zevStatusOk;
}

zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length)
{
    unalignedStore(result, dotProduct(x, y, length));
    return zevStatusOk;
}

zevStatus zevCore_SumSquares_V32f_S32f(const zev32f* x, zev32f* result, zevSize length)
{
    unalignedStore(result, dotProduct(x, x, length));
    return zevStatusOk;
}

zevStatus zevCore_SumSquares_V64f_S64f(const zev64f* x, zev64f* result, zevSize length)
{
    unalignedStore(result, dotProduct(x, x, length));
    return zevStatusOk;
}

} // namespace zevra::portable
