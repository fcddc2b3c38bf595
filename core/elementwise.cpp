// Portable element-wise Core functions: plain loops over the elements, in increasing order.
//
// Every output element depends only on the inputs at its own index, so the compiler may
// vectorise these loops for baseline x86-64 without changing a single result bit; each input is
// read before the output at its index is written, so an output may be an input array itself.
#include "core/element_ops.h"
#include "core/signatures.h"
#include "library/implementations.h"

namespace zevra::portable {
namespace {

template <class Operation, class Input, class Output>
inline zevStatus binary(const Input* x, const Input* y, Output* result, zevSize length)
{
    for (zevSize i = 0; i < length; ++i)
        result[i] = Operation::apply(core::widen<Output>(x[i]), core::widen<Output>(y[i]));
    return zevStatusOk;
}

template <class T>
inline zevStatus negate(const T* x, T* result, zevSize length)
{
    for (zevSize i = 0; i < length; ++i)
        result[i] = core::negate(x[i]);
    return zevStatusOk;
}

// Rounded twice, never fused: the product is rounded to T before the sum.
template <class T>
inline zevStatus multiplyAdd(const T* x, const T* y, const T* z, T* result, zevSize length)
{
    for (zevSize i = 0; i < length; ++i) {
        const T product = x[i] * y[i];
        result[i] = product + z[i];
    }
    return zevStatusOk;
}

// The multiplier is read once, before any element: y may point into z.
template <class T>
inline zevStatus multiplyAddScalar(const T* x, const T* y, T* z, zevSize length)
{
    if (length == 0)
        return zevStatusOk;
    const T s = *y;
    for (zevSize i = 0; i < length; ++i) {
        const T product = x[i] * s;
        z[i] = product + z[i];
    }
    return zevStatusOk;
}

} // namespace

#define ZEVRA_BINARY(Operation, signature, Input, Output)                                                 \
    zevStatus zevCore_##Operation##_##signature(const Input* x, const Input* y, Output* result, zevSize length) \
    {                                                                                                     \
        return binary<core::Operation>(x, y, result, length);                                             \
    }
ZEVRA_BINARY_SIGNATURES(ZEVRA_BINARY, Add)
ZEVRA_BINARY_SIGNATURES(ZEVRA_BINARY, Subtract)
ZEVRA_BINARY_SIGNATURES(ZEVRA_BINARY, Multiply)
#undef ZEVRA_BINARY

#define ZEVRA_NEGATE(signature, T) \
    zevStatus zevCore_Negate_##signature(const T* x, T* result, zevSize length) { return negate(x, result, length); }
ZEVRA_NEGATE(V8s_V8s, zev8s)
ZEVRA_NEGATE(V16s_V16s, zev16s)
ZEVRA_NEGATE(V32s_V32s, zev32s)
ZEVRA_NEGATE(V64s_V64s, zev64s)
ZEVRA_NEGATE(V32f_V32f, zev32f)
ZEVRA_NEGATE(V64f_V64f, zev64f)
#undef ZEVRA_NEGATE

zevStatus zevCore_MultiplyAdd_V32fV32fV32f_V32f(const zev32f* x, const zev32f* y, const zev32f* z, zev32f* result, zevSize length)
{
    return multiplyAdd(x, y, z, result, length);
}

zevStatus zevCore_MultiplyAdd_V64fV64fV64f_V64f(const zev64f* x, const zev64f* y, const zev64f* z, zev64f* result, zevSize length)
{
    return multiplyAdd(x, y, z, result, length);
}

zevStatus zevCore_MultiplyAdd_V32fS32fIV32f_IV32f(const zev32f* x, const zev32f* y, zev32f* z, zevSize length)
{
    return multiplyAddScalar(x, y, z, length);
}

zevStatus zevCore_MultiplyAdd_V64fS64fIV64f_IV64f(const zev64f* x, const zev64f* y, zev64f* z, zevSize length)
{
    return multiplyAddScalar(x, y, z, length);
}

} // namespace zevra::portable
