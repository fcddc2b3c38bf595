// Every Core function through its export, against a plain loop of the same operation compiled
// here with -O3 for baseline x86-64 (the anchor), at 1 K, 64 K and 4 M elements; and the cost of
// dispatch: an export at length 1 against a direct call of the implementation it selected.
#include <benchmark/benchmark.h>

#include "base/computational_exports.h"
#include "bench/buffers.h"
#include "bench/runners.h"
#include "core/element_ops.h"
#include "library/implementations.h"
#include "library/slots.h"
#include "zevra.h"

namespace {
using zevra::bench::Array;
using zevra::bench::runBinary;
using zevra::bench::runMultiplyAdd;
using zevra::bench::runMultiplyAddScalar;
using zevra::bench::runUnary;

// Both operands become Out before the operation, so a widening export is computed at the result's
// width: 8-bit 200 and 100 added as 16-bit values give 300, not 44. Kept out of line so that the
// loop stays a function of its own.
template <class In, class Out, class Operation>
[[gnu::noinline]] void plainBinary(const In* x, const In* y, Out* result, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        result[i] = Operation::apply(Out(x[i]), Out(y[i]));
}


// Gives plainBinary the exports' signature, status included, because registerPair takes both
// contenders as one function type.
template <class In, class Out, class Operation>
zevStatus plainBinaryStatus(const In* x, const In* y, Out* result, zevSize n)
{
    plainBinary<In, Out, Operation>(x, y, result, n);
    return zevStatusOk;
}

// One template serves the signed integer and floating-point exports, since zevra::core::negate
// supplies the operation for each element type.
template <class T>
[[gnu::noinline]] zevStatus plainNegate(const T* x, T* result, zevSize n)
{
    for (std::size_t i = 0; i < n; ++i)
        result[i] = zevra::core::negate(x[i]);
    return zevStatusOk;
}

template <class T>
[[gnu::noinline]] zevStatus plainMultiplyAdd(const T* x, const T* y, const T* z, T* result, zevSize n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Baseline x86-64 has no fused multiply-add, so the product is rounded to T here and the
        // sum is rounded again.
        const T product = x[i] * y[i];
        result[i] = product + z[i];
    }
    return zevStatusOk;
}

// z is both addend and output, so calls accumulate: with x = 2, *y = 3 and z = 1, the first call
// leaves 7 and a second 13.
template <class T>
[[gnu::noinline]] zevStatus plainMultiplyAddScalar(const T* x, const T* y, T* z, zevSize n)
{
    // Read once before the loop: z has the same element type as y and might overlap it, so reading
    // *y inside would force a reload after each store.
    const T s = *y;
    for (std::size_t i = 0; i < n; ++i) {
        const T product = x[i] * s;
        z[i] = product + z[i];
    }
    return zevStatusOk;
}

template <class T>
[[gnu::noinline]] zevStatus plainDotProduct(const T* x, const T* y, T* result, zevSize n)
{
    // A single accumulator, added to in index order. Floating-point addition is not associative,
    // so plain -O3 must keep that order, and each addition waits for the one before. With n = 0
    // the result is 0.
    T sum = T(0);
    for (std::size_t i = 0; i < n; ++i) {
        const T term = x[i] * y[i];
        sum = sum + term;
    }
    *result = sum;
    return zevStatusOk;
}

template <class T>
[[gnu::noinline]] zevStatus plainSumSquares(const T* x, T* result, zevSize n)
{
    return plainDotProduct(x, x, result, n);
}

// Function is deduced from both pointers, so an export and a plain loop with different signatures
// do not compile. At each size the plain loop is registered just before the export, giving names
// such as "zevCore_Negate_V8s_V8s/plain/1024".
template <class Function, class Runner>
void registerPair(const char* name, Runner runner, Function* exported, Function* plain)
{
    for (const long size : zevra::bench::sizes) {
        benchmark::RegisterBenchmark((std::string(name) + "/plain").c_str(), runner, plain)->Arg(size);
        benchmark::RegisterBenchmark((std::string(name) + "/export").c_str(), runner, exported)->Arg(size);
    }
}

template <class In, class Out>
void registerBinary(const char* name, zevStatus (*exported)(const In*, const In*, Out*, zevSize),
                    zevStatus (*plain)(const In*, const In*, Out*, zevSize))
{
    registerPair(name, [](benchmark::State& state, auto* f) { runBinary(state, f); }, exported, plain);
}

// The whole cost of dispatch at call time: the export's one indirect jump, against calling the
// implementation that zevLibrary_Init put in its slot directly.
void dispatchCost(benchmark::State& state, bool direct)
{
    // The slot is read when the benchmark runs, not when it is registered, so it holds what
    // initialization has stored by then. Reading it before the timed loop leaves the direct
    // variant without a slot load per call.
    const auto function = direct ? zevra::slots.zevCore_Add_V32fV32f_V32f : zevCore_Add_V32fV32f_V32f;
    zev32f x[1] = {1.0f}, y[1] = {2.0f}, result[1];
    for (auto _ : state) {
        // Consuming the status and clobbering memory keep the compiler from dropping the call or
        // its store to result.
        benchmark::DoNotOptimize(function(x, y, result, 1));
        benchmark::ClobberMemory();
    }
}

int registerAll()
{
    using namespace zevra::core;
// Pasting the shape onto the macro name selects one of the four macros below, so each row of the
// export list is handled by its shape.
#define ZEVRA_REGISTER(name, family, operation, shape, In, Out, ...) ZEVRA_REGISTER_##shape(name, operation, In, Out)
#define ZEVRA_REGISTER_binary(name, Op, In, Out) registerBinary(#name, name, plainBinaryStatus<In, Out, Op>);
// The other three shapes expand to nothing; their exports are registered by hand below. A new
// export of such a shape is not timed here until it gets its own registerPair line.
#define ZEVRA_REGISTER_unary(...)
#define ZEVRA_REGISTER_ternary(...)
#define ZEVRA_REGISTER_scalarInPlace(...)
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_REGISTER)
#undef ZEVRA_REGISTER
#undef ZEVRA_REGISTER_binary
#undef ZEVRA_REGISTER_unary
#undef ZEVRA_REGISTER_ternary
#undef ZEVRA_REGISTER_scalarInPlace

    const auto unary = [](benchmark::State& state, auto* f) { runUnary(state, f); };
    registerPair("zevCore_Negate_V8s_V8s", unary, zevCore_Negate_V8s_V8s, plainNegate<zev8s>);
    registerPair("zevCore_Negate_V16s_V16s", unary, zevCore_Negate_V16s_V16s, plainNegate<zev16s>);
    registerPair("zevCore_Negate_V32s_V32s", unary, zevCore_Negate_V32s_V32s, plainNegate<zev32s>);
    registerPair("zevCore_Negate_V64s_V64s", unary, zevCore_Negate_V64s_V64s, plainNegate<zev64s>);
    registerPair("zevCore_Negate_V32f_V32f", unary, zevCore_Negate_V32f_V32f, plainNegate<zev32f>);
    registerPair("zevCore_Negate_V64f_V64f", unary, zevCore_Negate_V64f_V64f, plainNegate<zev64f>);

    const auto multiplyAdd = [](benchmark::State& state, auto* f) { runMultiplyAdd(state, f); };
    registerPair("zevCore_MultiplyAdd_V32fV32fV32f_V32f", multiplyAdd, zevCore_MultiplyAdd_V32fV32fV32f_V32f, plainMultiplyAdd<zev32f>);
    registerPair("zevCore_MultiplyAdd_V64fV64fV64f_V64f", multiplyAdd, zevCore_MultiplyAdd_V64fV64fV64f_V64f, plainMultiplyAdd<zev64f>);
    const auto scaled = [](benchmark::State& state, auto* f) { runMultiplyAddScalar(state, f); };
    registerPair("zevCore_MultiplyAdd_V32fS32fIV32f_IV32f", scaled, zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, plainMultiplyAddScalar<zev32f>);
    registerPair("zevCore_MultiplyAdd_V64fS64fIV64f_IV64f", scaled, zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, plainMultiplyAddScalar<zev64f>);

    // The reductions fit the runners for vector outputs because their signatures have the same
    // form; the plain loops write only result[0].
    const auto binary = [](benchmark::State& state, auto* f) { runBinary(state, f); };
    registerPair("zevCore_DotProduct_V32fV32f_S32f", binary, zevCore_DotProduct_V32fV32f_S32f, plainDotProduct<zev32f>);
    registerPair("zevCore_DotProduct_V64fV64f_S64f", binary, zevCore_DotProduct_V64fV64f_S64f, plainDotProduct<zev64f>);
    registerPair("zevCore_SumSquares_V32f_S32f", unary, zevCore_SumSquares_V32f_S32f, plainSumSquares<zev32f>);
    registerPair("zevCore_SumSquares_V64f_S64f", unary, zevCore_SumSquares_V64f_S64f, plainSumSquares<zev64f>);

    // The length is part of the name here, with no Arg, since dispatchCost always passes 1.
    benchmark::RegisterBenchmark("dispatch/direct/1", dispatchCost, true);
    benchmark::RegisterBenchmark("dispatch/export/1", dispatchCost, false);
    return 0;
}

// Its initializer registers the benchmarks during static initialization, before main runs them;
// the value itself carries nothing.
const int registered = registerAll();

} // namespace
