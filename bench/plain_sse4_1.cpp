// Built with -msse4.1 (bench/CMakeLists.txt). The loops are the portable ones, left to the
// compiler's vectoriser; element_ops.h is always inlined, so nothing built here is shared with
// code built for baseline x86-64.
#include "bench/plain_sse4_1.h"

#include "core/element_ops.h"

namespace zevra::bench::plainSse41 {

#define ZEVRA_PLAIN(name, Operation, In, Out)                                                    \
    zevStatus name(const In* x, const In* y, Out* result, zevSize length)                            \
    {                                                                                                \
        for (zevSize i = 0; i < length; ++i)                                                         \
            result[i] = core::Operation::apply(core::widen<Out>(x[i]), core::widen<Out>(y[i]));     \
        return zevStatusOk;                                                                          \
    }
ZEVRA_BINARY_FUNCTIONS(ZEVRA_PLAIN)
#undef ZEVRA_PLAIN

} // namespace zevra::bench::plainSse41
