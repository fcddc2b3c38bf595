// SPDX-License-Identifier: BSD-3-Clause
// The generations of implementations, each written down once: its namespace, the
// microarchitecture its kernels are tuned for, and its kinds of rows, each with the SIMD and
// system features it needs. The namespaces that declare every generation's implementations
// (library/implementations.h), the row kinds of the dispatch tables (library/dispatch.h), the
// namespace in which a row of the export table finds its kernel (library/dispatch_tables.cpp) and
// the tests' map from a row to the code of its kernel are all made from these two lists.
//
// A generation is a folder of kernels in core/ or a file in each function's folder of math/
// (nehalem/, nehalem.cpp), built with its instruction sets by a zevra_kernel_group in that
// folder's CMakeLists.txt. portable is the code every x86-64 processor runs; avx2 and avx512 are
// that same code in AVX2 and AVX-512 lanes, tuned for no generation.
#pragma once

// X(namespace, microarchitecture): 0 for code tuned for no generation.
#define ZEVRA_GENERATIONS(X)                                        \
    X(portable, 0)                                                  \
    X(avx2, 0)                                                      \
    X(avx512, 0)                                                    \
    X(nehalem, zevCpuMicroarchitectureNehalem)                      \
    X(sandybridge, zevCpuMicroarchitectureSandyBridge)              \
    X(bulldozer, zevCpuMicroarchitectureBulldozer)                  \
    X(bonnell, zevCpuMicroarchitectureBonnell)

// X(kind, name, generation, SIMD features, system features, extension features): the name is what
// zevra-info shows. No row requires an ISA feature. The features are those of library/dispatch.h.
#define ZEVRA_ROW_KINDS(X)                                                                              \
    X(Portable,        "portable",          portable,    0,                   0,      0)                 \
    X(PortableAVX2,    "portable AVX2",     avx2,        AVX | AVX2,          OsAVX,  0)                 \
    X(PortableAVX512,  "portable AVX-512",  avx512,      AVX | AVX2,          OsAVX,  AVX512 | OsAVX512) \
    X(NehalemSSE,      "Nehalem SSE",       nehalem,     SSE,                 OsSSE,  0)                 \
    X(NehalemSSE2,     "Nehalem SSE2",      nehalem,     SSE | SSE2,          OsSSE,  0)                 \
    X(NehalemSSE3,     "Nehalem SSE3",      nehalem,     SSE | SSE3,          OsSSE,  0)                 \
    X(NehalemSSE2SSE3, "Nehalem SSE2+SSE3", nehalem,     SSE | SSE2 | SSE3,   OsSSE,  0)                 \
    X(NehalemSSE4_1,   "Nehalem SSE4.1",    nehalem,     SSE | SSE2 | SSE4_1, OsSSE,  0)                 \
    X(SandyBridgeAVX,  "Sandy Bridge AVX",  sandybridge, AVX,                 OsAVX,  0)                 \
    X(BulldozerFMA4,   "Bulldozer FMA4",    bulldozer,   AVX | FMA4,          OsAVX,  0)                 \
    X(BonnellSSE2,     "Bonnell SSE2",      bonnell,     SSE | SSE2,          OsSSE,  0)
