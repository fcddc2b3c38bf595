// The dispatch tables: for each computational export, its tuned rows in table order. Each table
// ends with the generic row, which the TABLE macro appends and which runs the portable code.
//
// A tuned row is row(kind, implementation): the kind (library/dispatch.h) says which generation
// the kernel is tuned for and which features it needs; the implementation is the export's
// namesake in that generation's namespace. To add a kernel, add its row here.
//
// The row PortableAVX2 comes last among the tuned rows: the portable code compiled for 256-bit
// lanes (namespace avx2), what a processor with AVX2 runs where no tuned row serves it. The
// PortableAVX512 rows, the same code in 512-bit lanes (namespace avx512), stand just before it: of
// one generation's rows the first that the processor can run is taken. The reductions have
// neither: lanes would reorder their strictly sequential sums, and so their results.
#include "library/dispatch_tables.h"

#include "library/implementations.h"

namespace zevra::tables {
using namespace rows;

#define TABLE(name, ...) \
    constexpr DispatchEntry<decltype(::name)> name[] = {__VA_ARGS__ __VA_OPT__(, ) row(Portable, portable::name)};

TABLE(zevCore_Add_V8uV8u_V8u, row(NehalemSSE2, nehalem::zevCore_Add_V8uV8u_V8u),
      row(PortableAVX512, avx512::zevCore_Add_V8uV8u_V8u), row(PortableAVX2, avx2::zevCore_Add_V8uV8u_V8u))
TABLE(zevCore_Add_V8uV8u_V16u, row(NehalemSSE4_1, nehalem::zevCore_Add_V8uV8u_V16u),
      row(PortableAVX512, avx512::zevCore_Add_V8uV8u_V16u), row(PortableAVX2, avx2::zevCore_Add_V8uV8u_V16u))
TABLE(zevCore_Add_V8sV8s_V16s, row(NehalemSSE4_1, nehalem::zevCore_Add_V8sV8s_V16s),
      row(PortableAVX512, avx512::zevCore_Add_V8sV8s_V16s), row(PortableAVX2, avx2::zevCore_Add_V8sV8s_V16s))
TABLE(zevCore_Add_V16uV16u_V16u, row(NehalemSSE2, nehalem::zevCore_Add_V16uV16u_V16u),
      row(PortableAVX512, avx512::zevCore_Add_V16uV16u_V16u), row(PortableAVX2, avx2::zevCore_Add_V16uV16u_V16u))
TABLE(zevCore_Add_V16uV16u_V32u, row(NehalemSSE4_1, nehalem::zevCore_Add_V16uV16u_V32u),
      row(PortableAVX512, avx512::zevCore_Add_V16uV16u_V32u), row(PortableAVX2, avx2::zevCore_Add_V16uV16u_V32u))
TABLE(zevCore_Add_V16sV16s_V32s, row(NehalemSSE4_1, nehalem::zevCore_Add_V16sV16s_V32s),
      row(PortableAVX512, avx512::zevCore_Add_V16sV16s_V32s), row(PortableAVX2, avx2::zevCore_Add_V16sV16s_V32s))
TABLE(zevCore_Add_V32uV32u_V32u, row(NehalemSSE2, nehalem::zevCore_Add_V32uV32u_V32u),
      row(PortableAVX512, avx512::zevCore_Add_V32uV32u_V32u), row(PortableAVX2, avx2::zevCore_Add_V32uV32u_V32u))
TABLE(zevCore_Add_V32uV32u_V64u, row(NehalemSSE4_1, nehalem::zevCore_Add_V32uV32u_V64u),
      row(PortableAVX512, avx512::zevCore_Add_V32uV32u_V64u), row(PortableAVX2, avx2::zevCore_Add_V32uV32u_V64u))
TABLE(zevCore_Add_V32sV32s_V64s, row(NehalemSSE4_1, nehalem::zevCore_Add_V32sV32s_V64s),
      row(PortableAVX512, avx512::zevCore_Add_V32sV32s_V64s), row(PortableAVX2, avx2::zevCore_Add_V32sV32s_V64s))
TABLE(zevCore_Add_V64uV64u_V64u, row(NehalemSSE2, nehalem::zevCore_Add_V64uV64u_V64u),
      row(PortableAVX512, avx512::zevCore_Add_V64uV64u_V64u), row(PortableAVX2, avx2::zevCore_Add_V64uV64u_V64u))
TABLE(zevCore_Add_V32fV32f_V32f, row(NehalemSSE, nehalem::zevCore_Add_V32fV32f_V32f),
      row(PortableAVX512, avx512::zevCore_Add_V32fV32f_V32f), row(PortableAVX2, avx2::zevCore_Add_V32fV32f_V32f))
TABLE(zevCore_Add_V64fV64f_V64f, row(NehalemSSE2, nehalem::zevCore_Add_V64fV64f_V64f),
      row(PortableAVX512, avx512::zevCore_Add_V64fV64f_V64f), row(PortableAVX2, avx2::zevCore_Add_V64fV64f_V64f))

TABLE(zevCore_Subtract_V8uV8u_V8u, row(NehalemSSE2, nehalem::zevCore_Subtract_V8uV8u_V8u),
      row(PortableAVX512, avx512::zevCore_Subtract_V8uV8u_V8u), row(PortableAVX2, avx2::zevCore_Subtract_V8uV8u_V8u))
TABLE(zevCore_Subtract_V8uV8u_V16u, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V8uV8u_V16u),
      row(PortableAVX512, avx512::zevCore_Subtract_V8uV8u_V16u), row(PortableAVX2, avx2::zevCore_Subtract_V8uV8u_V16u))
TABLE(zevCore_Subtract_V8sV8s_V16s, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V8sV8s_V16s),
      row(PortableAVX512, avx512::zevCore_Subtract_V8sV8s_V16s), row(PortableAVX2, avx2::zevCore_Subtract_V8sV8s_V16s))
TABLE(zevCore_Subtract_V16uV16u_V16u, row(NehalemSSE2, nehalem::zevCore_Subtract_V16uV16u_V16u),
      row(PortableAVX512, avx512::zevCore_Subtract_V16uV16u_V16u), row(PortableAVX2, avx2::zevCore_Subtract_V16uV16u_V16u))
TABLE(zevCore_Subtract_V16uV16u_V32u, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V16uV16u_V32u),
      row(PortableAVX512, avx512::zevCore_Subtract_V16uV16u_V32u), row(PortableAVX2, avx2::zevCore_Subtract_V16uV16u_V32u))
TABLE(zevCore_Subtract_V16sV16s_V32s, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V16sV16s_V32s),
      row(PortableAVX512, avx512::zevCore_Subtract_V16sV16s_V32s), row(PortableAVX2, avx2::zevCore_Subtract_V16sV16s_V32s))
TABLE(zevCore_Subtract_V32uV32u_V32u, row(NehalemSSE2, nehalem::zevCore_Subtract_V32uV32u_V32u),
      row(PortableAVX512, avx512::zevCore_Subtract_V32uV32u_V32u), row(PortableAVX2, avx2::zevCore_Subtract_V32uV32u_V32u))
TABLE(zevCore_Subtract_V32uV32u_V64u, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V32uV32u_V64u),
      row(PortableAVX512, avx512::zevCore_Subtract_V32uV32u_V64u), row(PortableAVX2, avx2::zevCore_Subtract_V32uV32u_V64u))
TABLE(zevCore_Subtract_V32sV32s_V64s, row(NehalemSSE4_1, nehalem::zevCore_Subtract_V32sV32s_V64s),
      row(PortableAVX512, avx512::zevCore_Subtract_V32sV32s_V64s), row(PortableAVX2, avx2::zevCore_Subtract_V32sV32s_V64s))
TABLE(zevCore_Subtract_V64uV64u_V64u, row(NehalemSSE2, nehalem::zevCore_Subtract_V64uV64u_V64u),
      row(PortableAVX512, avx512::zevCore_Subtract_V64uV64u_V64u), row(PortableAVX2, avx2::zevCore_Subtract_V64uV64u_V64u))
TABLE(zevCore_Subtract_V32fV32f_V32f, row(NehalemSSE, nehalem::zevCore_Subtract_V32fV32f_V32f),
      row(PortableAVX512, avx512::zevCore_Subtract_V32fV32f_V32f), row(PortableAVX2, avx2::zevCore_Subtract_V32fV32f_V32f))
TABLE(zevCore_Subtract_V64fV64f_V64f, row(NehalemSSE2, nehalem::zevCore_Subtract_V64fV64f_V64f),
      row(PortableAVX512, avx512::zevCore_Subtract_V64fV64f_V64f), row(PortableAVX2, avx2::zevCore_Subtract_V64fV64f_V64f))

// No AVX-512 row for the negations of 8- and 16-bit elements: on a Zen 5 their 512-bit loops ran
// 0.99 times as fast as the AVX2 rows at 64 K elements, where the arrays are in the level-2
// cache (two runs, 21 and 41 interleaved repetitions, medians), and only 1.03 and 1.07 times as
// fast at 1 K; the compiler's loops are one VPSUB and one store per vector either way.
TABLE(zevCore_Negate_V8s_V8s, row(PortableAVX2, avx2::zevCore_Negate_V8s_V8s))
TABLE(zevCore_Negate_V16s_V16s, row(PortableAVX2, avx2::zevCore_Negate_V16s_V16s))
TABLE(zevCore_Negate_V32s_V32s, row(PortableAVX512, avx512::zevCore_Negate_V32s_V32s), row(PortableAVX2, avx2::zevCore_Negate_V32s_V32s))
TABLE(zevCore_Negate_V64s_V64s, row(PortableAVX512, avx512::zevCore_Negate_V64s_V64s), row(PortableAVX2, avx2::zevCore_Negate_V64s_V64s))
TABLE(zevCore_Negate_V32f_V32f, row(PortableAVX512, avx512::zevCore_Negate_V32f_V32f), row(PortableAVX2, avx2::zevCore_Negate_V32f_V32f))
TABLE(zevCore_Negate_V64f_V64f, row(PortableAVX512, avx512::zevCore_Negate_V64f_V64f), row(PortableAVX2, avx2::zevCore_Negate_V64f_V64f))

TABLE(zevCore_Multiply_V8uV8u_V8u, row(PortableAVX512, avx512::zevCore_Multiply_V8uV8u_V8u), row(PortableAVX2, avx2::zevCore_Multiply_V8uV8u_V8u))
TABLE(zevCore_Multiply_V8uV8u_V16u, row(PortableAVX512, avx512::zevCore_Multiply_V8uV8u_V16u), row(PortableAVX2, avx2::zevCore_Multiply_V8uV8u_V16u))
TABLE(zevCore_Multiply_V8sV8s_V16s, row(PortableAVX512, avx512::zevCore_Multiply_V8sV8s_V16s), row(PortableAVX2, avx2::zevCore_Multiply_V8sV8s_V16s))
TABLE(zevCore_Multiply_V16uV16u_V16u, row(NehalemSSE2, nehalem::zevCore_Multiply_V16uV16u_V16u),
      row(PortableAVX512, avx512::zevCore_Multiply_V16uV16u_V16u), row(PortableAVX2, avx2::zevCore_Multiply_V16uV16u_V16u))
TABLE(zevCore_Multiply_V16uV16u_V32u, row(NehalemSSE2, nehalem::zevCore_Multiply_V16uV16u_V32u),
      row(PortableAVX512, avx512::zevCore_Multiply_V16uV16u_V32u), row(PortableAVX2, avx2::zevCore_Multiply_V16uV16u_V32u))
TABLE(zevCore_Multiply_V16sV16s_V32s, row(NehalemSSE2, nehalem::zevCore_Multiply_V16sV16s_V32s),
      row(PortableAVX512, avx512::zevCore_Multiply_V16sV16s_V32s), row(PortableAVX2, avx2::zevCore_Multiply_V16sV16s_V32s))
TABLE(zevCore_Multiply_V32uV32u_V32u, row(NehalemSSE4_1, nehalem::zevCore_Multiply_V32uV32u_V32u),
      row(PortableAVX512, avx512::zevCore_Multiply_V32uV32u_V32u), row(PortableAVX2, avx2::zevCore_Multiply_V32uV32u_V32u))
TABLE(zevCore_Multiply_V32uV32u_V64u, row(NehalemSSE4_1, nehalem::zevCore_Multiply_V32uV32u_V64u),
      row(PortableAVX512, avx512::zevCore_Multiply_V32uV32u_V64u), row(PortableAVX2, avx2::zevCore_Multiply_V32uV32u_V64u))
TABLE(zevCore_Multiply_V32sV32s_V64s, row(NehalemSSE4_1, nehalem::zevCore_Multiply_V32sV32s_V64s),
      row(PortableAVX512, avx512::zevCore_Multiply_V32sV32s_V64s), row(PortableAVX2, avx2::zevCore_Multiply_V32sV32s_V64s))
TABLE(zevCore_Multiply_V64uV64u_V64u, row(PortableAVX512, avx512::zevCore_Multiply_V64uV64u_V64u), row(PortableAVX2, avx2::zevCore_Multiply_V64uV64u_V64u))
TABLE(zevCore_Multiply_V32fV32f_V32f, row(NehalemSSE, nehalem::zevCore_Multiply_V32fV32f_V32f),
      row(PortableAVX512, avx512::zevCore_Multiply_V32fV32f_V32f), row(PortableAVX2, avx2::zevCore_Multiply_V32fV32f_V32f))
TABLE(zevCore_Multiply_V64fV64f_V64f, row(NehalemSSE2, nehalem::zevCore_Multiply_V64fV64f_V64f),
      row(PortableAVX512, avx512::zevCore_Multiply_V64fV64f_V64f), row(PortableAVX2, avx2::zevCore_Multiply_V64fV64f_V64f))

TABLE(zevCore_MultiplyAdd_V32fV32fV32f_V32f, row(PortableAVX512, avx512::zevCore_MultiplyAdd_V32fV32fV32f_V32f), row(PortableAVX2, avx2::zevCore_MultiplyAdd_V32fV32fV32f_V32f))
TABLE(zevCore_MultiplyAdd_V64fV64fV64f_V64f, row(PortableAVX512, avx512::zevCore_MultiplyAdd_V64fV64fV64f_V64f), row(PortableAVX2, avx2::zevCore_MultiplyAdd_V64fV64fV64f_V64f))
TABLE(zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, row(PortableAVX512, avx512::zevCore_MultiplyAdd_V32fS32fIV32f_IV32f), row(PortableAVX2, avx2::zevCore_MultiplyAdd_V32fS32fIV32f_IV32f))
TABLE(zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, row(PortableAVX512, avx512::zevCore_MultiplyAdd_V64fS64fIV64f_IV64f), row(PortableAVX2, avx2::zevCore_MultiplyAdd_V64fS64fIV64f_IV64f))

// No AVX2 row: see above.
TABLE(zevCore_DotProduct_V32fV32f_S32f,
      row(NehalemSSE3, nehalem::zevCore_DotProduct_V32fV32f_S32f),
      row(SandyBridgeAVX, sandybridge::zevCore_DotProduct_V32fV32f_S32f),
      row(BulldozerFMA4, bulldozer::zevCore_DotProduct_V32fV32f_S32f))
TABLE(zevCore_DotProduct_V64fV64f_S64f,
      row(NehalemSSE2SSE3, nehalem::zevCore_DotProduct_V64fV64f_S64f),
      row(SandyBridgeAVX, sandybridge::zevCore_DotProduct_V64fV64f_S64f),
      row(BulldozerFMA4, bulldozer::zevCore_DotProduct_V64fV64f_S64f),
      row(BonnellSSE2, bonnell::zevCore_DotProduct_V64fV64f_S64f))
TABLE(zevCore_SumSquares_V32f_S32f,
      row(NehalemSSE3, nehalem::zevCore_SumSquares_V32f_S32f),
      row(SandyBridgeAVX, sandybridge::zevCore_SumSquares_V32f_S32f),
      row(BulldozerFMA4, bulldozer::zevCore_SumSquares_V32f_S32f))
TABLE(zevCore_SumSquares_V64f_S64f,
      row(NehalemSSE2SSE3, nehalem::zevCore_SumSquares_V64f_S64f),
      row(SandyBridgeAVX, sandybridge::zevCore_SumSquares_V64f_S64f),
      row(BulldozerFMA4, bulldozer::zevCore_SumSquares_V64f_S64f))

TABLE(zevMath_Log_V64f_V64f, row(NehalemSSE4_1, nehalem::zevMath_Log_V64f_V64f),
      row(SandyBridgeAVX, sandybridge::zevMath_Log_V64f_V64f),
      row(BulldozerFMA4, bulldozer::zevMath_Log_V64f_V64f),
      row(PortableAVX512, avx512::zevMath_Log_V64f_V64f),
      row(PortableAVX2, avx2::zevMath_Log_V64f_V64f))
TABLE(zevMath_Exp_V64f_V64f, row(NehalemSSE4_1, nehalem::zevMath_Exp_V64f_V64f),
      row(BulldozerFMA4, bulldozer::zevMath_Exp_V64f_V64f),
      row(SandyBridgeAVX, sandybridge::zevMath_Exp_V64f_V64f),
      row(PortableAVX512, avx512::zevMath_Exp_V64f_V64f),
      row(PortableAVX2, avx2::zevMath_Exp_V64f_V64f))
TABLE(zevMath_Sin_V64f_V64f, row(NehalemSSE4_1, nehalem::zevMath_Sin_V64f_V64f),
      row(SandyBridgeAVX, sandybridge::zevMath_Sin_V64f_V64f),
      row(BulldozerFMA4, bulldozer::zevMath_Sin_V64f_V64f),
      row(PortableAVX512, avx512::zevMath_Sin_V64f_V64f),
      row(PortableAVX2, avx2::zevMath_Sin_V64f_V64f))
TABLE(zevMath_Tan_V64f_V64f, row(BulldozerFMA4, bulldozer::zevMath_Tan_V64f_V64f),
      row(PortableAVX512, avx512::zevMath_Tan_V64f_V64f),
      row(PortableAVX2, avx2::zevMath_Tan_V64f_V64f))

#undef TABLE

} // namespace zevra::tables
