// Built with -msse4.1 (bench/CMakeLists.txt). The loops are the portable ones, left to the
// compiler's vectoriser; element_ops.h is always inlined, so nothing built here is shared with
// code built for baseline x86-64.
#include "bench/plain_sse4_1.h"

#include "core/element_ops.h"

namespace zevra::bench::plainSse41 {

#define ZEVRA_PLAIN(name, family, operation, shape, In, Out, ...) ZEVRA_PLAIN_##shape(name, operation, In, Out)
#define ZEVRA_PLAIN_unary(...)
#define ZEVRA_PLAIN_ternary(...)
#define ZEVRA_PLAIN_scalarInPlace(...)
#define ZEVRA_PLAIN_binary(name, Operation, In, Out)                                             \
    zevStatus name(const In* x, const In* y, Out* result, zevSize length)                            \
    {                                                                                                \
        for (zevSize i = 0; i < length; ++i)                                                         \
            result[i] = core::Operation::apply(core::widen<Out>(x[i]), core::widen<Out>(y[i]));     \
        return zevStatusOk;                                                                          \
    }
ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_PLAIN)
#undef ZEVRA_PLAIN
#undef ZEVRA_PLAIN_unary
#undef ZEVRA_PLAIN_ternary
#undef ZEVRA_PLAIN_scalarInPlace
#undef ZEVRA_PLAIN_binary

} // namespace zevra::bench::plainSse41
