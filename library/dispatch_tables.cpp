// SPDX-License-Identifier: BSD-3-Clause
// The dispatch tables, made from the rows of the export table (base/computational_exports.h):
// for each export its tuned rows in table order, then the rows of its tail, the generic row last.
// A row of kind K holds the export's namesake in the namespace of K's generation.
#include "library/dispatch_tables.h"

#include "library/implementations.h"

namespace zevra::tables {
namespace {

// Each kind's generation, under the kind's name: kernels::NehalemSSE2 is zevra::nehalem.
namespace kernels {
#define ZEVRA_KIND_NAMESPACE(kind, name, generation, ...) namespace kind = ::zevra::generation;
ZEVRA_ROW_KINDS(ZEVRA_KIND_NAMESPACE)
#undef ZEVRA_KIND_NAMESPACE
} // namespace kernels

#define ZEVRA_TAIL_wide PortableAVX512, PortableAVX2, Portable
#define ZEVRA_TAIL_avx2Only PortableAVX2, Portable
#define ZEVRA_TAIL_genericOnly Portable

// ROWS(name, kinds...): the row of each kind, in order (a preprocessor loop over the kinds).
#define ROW(name, kind) DispatchEntry<decltype(::name)>{&kernels::kind::name, &rows::kind}
#define ROWS(name, ...) ZEVRA_RESCAN(ZEVRA_ROWS_FROM(name, __VA_ARGS__))
#define ZEVRA_ROWS_FROM(name, kind, ...) ROW(name, kind) __VA_OPT__(, ZEVRA_ROWS_AGAIN ZEVRA_PARENS(name, __VA_ARGS__))
#define ZEVRA_ROWS_AGAIN() ZEVRA_ROWS_FROM
#define ZEVRA_PARENS ()
#define ZEVRA_RESCAN(...) ZEVRA_RESCAN4(ZEVRA_RESCAN4(__VA_ARGS__))
#define ZEVRA_RESCAN4(...) ZEVRA_RESCAN2(ZEVRA_RESCAN2(__VA_ARGS__))
#define ZEVRA_RESCAN2(...) ZEVRA_RESCAN1(ZEVRA_RESCAN1(__VA_ARGS__))
#define ZEVRA_RESCAN1(...) __VA_ARGS__

namespace entries {
#define ZEVRA_ROWS_OF(name, family, operation, shape, Input, Output, scalarForm, tail, ...) \
    constexpr DispatchEntry<decltype(::name)> name[] = {ROWS(name, __VA_ARGS__ __VA_OPT__(, ) ZEVRA_TAIL_##tail)};
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_ROWS_OF)
#undef ZEVRA_ROWS_OF
} // namespace entries

// The generic row is the last and the only one that requires nothing. (Told by its requirements,
// not by the address of its kind: GCC does not compare the addresses of two objects in a constant
// expression once AddressSanitizer may place them.)
constexpr bool requiresNothing(const RowKind& kind)
{
    return kind.generation->microarchitecture == 0 && kind.isaFeatures == 0 && kind.simdFeatures == 0 &&
           kind.systemFeatures == 0 && kind.extensionFeatures == 0;
}

template <class Function, std::size_t n>
consteval bool endsWithTheGenericRowAlone(const DispatchEntry<Function> (&table)[n])
{
    for (std::size_t i = 0; i < n; ++i)
        if (requiresNothing(*table[i].kind) != (i == n - 1))
            return false;
    return true;
}

} // namespace

#define ZEVRA_TABLE(name, ...)                                                                                \
    static_assert(endsWithTheGenericRowAlone(entries::name), #name ": the generic row must end its table alone"); \
    constexpr DispatchTable<decltype(::name)> name{entries::name};
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_TABLE)
#undef ZEVRA_TABLE

} // namespace zevra::tables
