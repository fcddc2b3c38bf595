// zevra-speed: a quick comparison of each family of zevra's functions with what a user would run
// instead, timed in one run, every contender of a row in turn with the others: the element-wise
// functions against plain loops, exp, log, sin and tan against glibc's scalar functions and the
// vector functions of glibc's libmvec and SLEEF, the reductions against OpenBLAS's dot products,
// the generator against std::mt19937, at 1 K, 64 K and 4 M elements. Each tuned row meets the peer
// that would run on its processor. It writes the speed table of docs/speed.md and a PNG chart.
//
// libmvec, SLEEF and OpenBLAS are opened at run time (dlopen), so that nothing is needed to build
// this program beyond the library; an absent peer is left out and the table says so. OpenBLAS
// picks its kernels once, when it is loaded, from OPENBLAS_CORETYPE: each of its core types runs
// in a child process of this program (--openblas-child), which times the reductions of the rows
// that meet it.
#include <cpuid.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/computational_exports.h"
#include "bench/buffers.h"
#include "bench/glibc_loops.h"
#include "bench/plain_avx2.h"
#include "bench/plain_avx512.h"
#include "bench/plain_sse4_1.h"
#include "bench/plain_x86_64.h"
#include "library/dispatch_tables.h"
#include "library/slots.h"
#include "measure/math_functions.h"
#include "tools/markdown.h"
#include "tools/speed_report.h"
#include "tools/vector_walk.h"
#include "zevra.h"

namespace {
using namespace zevra;
using speed::Comparison;

const char program[] = "zevra-speed";

const char usage[] =
    "Usage: zevra-speed [--rounds N] [--table FILE] [--chart FILE] [--readme FILE]\n"
    "\n"
    "Times each family of zevra's functions against what a user would run instead, every contender\n"
    "of a row in turn with the others, N rounds (default 21), and reports the medians' ratios: the\n"
    "element-wise functions against plain loops, exp/log/sin/tan against glibc, libmvec and SLEEF,\n"
    "the reductions against OpenBLAS (one child process per OpenBLAS core type), the generator\n"
    "against std::mt19937, at 1 K, 64 K and 4 M elements. Pin it to the processors to time on:\n"
    "    taskset -c 2,3 zevra-speed --readme docs/speed.md --chart docs/speed.png\n"
    "\n"
    "  --rounds N     samples per median (default 21)\n"
    "  --table FILE   write the Markdown table to FILE (default: standard output, unless --readme is given)\n"
    "  --chart FILE   write the chart as a PNG\n"
    "  --readme FILE  replace the table in FILE, between the lines\n"
    "                 <!-- zevra-speed table --> and <!-- end of zevra-speed table -->\n"
    "  --help         this text\n";

const char tableStart[] = "<!-- zevra-speed table -->";
const char tableEnd[] = "<!-- end of zevra-speed table -->";

const std::vector<long> sizes(std::begin(bench::sizes), std::end(bench::sizes));
constexpr double sampleSeconds = 0.002;
constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

int rounds = 21;

// ---- Timing

using Call = std::function<void()>;

double secondsOf(const Call& call, long repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < repeats; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median time of one call of each, from `rounds` samples of each; a round takes one sample of
// every call, starting one call later than the round before, so that a slow stretch of the machine
// spreads over all of them. A sample repeats its call for about sampleSeconds.
std::vector<double> timeInTurn(const std::vector<Call>& calls)
{
    std::vector<long> repeats;
    for (const Call& call : calls) {
        call(); // the first touch of the pages, and of lazily bound functions
        long n = 1;
        double seconds = secondsOf(call, n);
        while (seconds < sampleSeconds / 4 && n < (1L << 24)) {
            n *= 2;
            seconds = secondsOf(call, n);
        }
        repeats.push_back(std::max(1L, long(std::lround(double(n) * sampleSeconds / std::max(seconds, 1e-9)))));
    }
    std::vector<std::vector<double>> samples(calls.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % calls.size();
            samples[i].push_back(secondsOf(calls[i], repeats[i]) / double(repeats[i]));
        }
    std::vector<double> medians;
    for (std::vector<double>& of : samples) {
        std::nth_element(of.begin(), of.begin() + std::ptrdiff_t(of.size() / 2), of.end());
        medians.push_back(of[of.size() / 2]);
    }
    return medians;
}

// ---- Rows of contenders

// A contender: its name and, for a size, the call to time (its inputs made ready). Every
// contender of a row fills the same arrays (bench/buffers.h) with the same values.
struct Side {
    std::string name;
    std::function<Call(std::size_t n)> at;
};

// A row: zevra's implementations and their peers, timed together at each size; each match is a
// comparison of the report.
struct Contest {
    std::string family, function;
    std::vector<Side> sides;
    std::vector<std::pair<std::size_t, std::size_t>> matches; // ours, peer

    std::size_t side(const std::string& name, std::function<Call(std::size_t)> at)
    {
        for (std::size_t i = 0; i < sides.size(); ++i)
            if (sides[i].name == name)
                return i;
        sides.push_back({name, std::move(at)});
        return sides.size() - 1;
    }
    void match(std::size_t ours, std::size_t peer) { matches.emplace_back(ours, peer); }
};

std::vector<Comparison> run(const Contest& contest)
{
    std::vector<Comparison> results;
    const std::vector<double> none(sizes.size(), notMeasured);
    for (const auto& [ours, peer] : contest.matches)
        results.push_back({contest.family, contest.function, contest.sides[ours].name, contest.sides[peer].name, none, none, none, 1});
    if (results.empty())
        return results;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        std::vector<Call> calls;
        for (const Side& side : contest.sides)
            calls.push_back(side.at(std::size_t(sizes[s])));
        const std::vector<double> medians = timeInTurn(calls);
        for (std::size_t m = 0; m < contest.matches.size(); ++m) {
            const double ratio = medians[contest.matches[m].second] / medians[contest.matches[m].first];
            results[m].ratio[s] = results[m].lowest[s] = results[m].highest[s] = ratio;
        }
    }
    std::fprintf(stderr, "%s: %s %s done\n", program, contest.family.c_str(), contest.function.c_str());
    return results;
}

// The calls, by signature. A function of (const T*, const T*, T*, n) is either binary or takes a
// scalar through its second pointer (a multiply-add by s, a dot product's result): the arrays
// serve both.
template <class In, class Out>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const In*, const In*, Out*, zevSize))
{
    return [f](std::size_t n) -> Call {
        const bench::Array<In> x(n, 0), y(n, 1);
        const bench::Array<Out> result(n, 2);
        return [f, x = x.data, y = y.data, r = result.data, n] { f(x, y, r, n); };
    };
}

template <class T>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const T*, T*, zevSize))
{
    return [f](std::size_t n) -> Call {
        const bench::Array<T> x(n, 0), result(n, 1);
        return [f, x = x.data, r = result.data, n] { f(x, r, n); };
    };
}

template <class T>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const T*, const T*, const T*, T*, zevSize))
{
    return [f](std::size_t n) -> Call {
        const bench::Array<T> x(n, 0), y(n, 1), z(n, 2);
        const bench::Array<T> result(n, 3);
        return [f, x = x.data, y = y.data, z = z.data, r = result.data, n] { f(x, y, z, r, n); };
    };
}

// A Math function's inputs: random over the range where it does its ordinary work, the same for
// every contender.
std::function<Call(std::size_t)> mathCallOf(std::function<void(const zev64f*, zev64f*, zevSize)> f, const measure::Range& range)
{
    return [f, &range](std::size_t n) -> Call {
        const bench::Array<zev64f> x(n, 0), result(n, 1);
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i < n; ++i)
            x.data[i] = measure::drawInput(range.draw, range.low, range.high, random);
        return [f, x = x.data, r = result.data, n] { f(x, r, n); };
    };
}

// The rows of a table that run here, the generic row among them, each with the generation it
// belongs to and the function to call: a Bulldozer row as its FMA3 twin, where one is given.
template <class Function>
struct Row {
    std::string name;
    const Generation* generation;
    Function* function;
};

template <class Function>
std::vector<Row<Function>> rowsHere(DispatchTable<Function> table, Function* twin = nullptr)
{
    std::vector<Row<Function>> found;
    for (const DispatchEntry<Function>& row : table) {
        const RowKind* kind = row.kind;
        if (measure::runsOnThisMachine(row))
            found.push_back({kind->name, kind->generation, row.implementation});
        else if (twin && measure::needsTwin(row) && measure::thisMachineRuns("fma"))
            found.push_back({std::string(kind->name) + " (FMA3 twin)", kind->generation, twin});
    }
    // In the order of the generations, the same in every row of the report.
    const auto rank = [](const Generation* generation) {
        return std::find(std::begin(generations::all), std::end(generations::all), generation) - std::begin(generations::all);
    };
    std::stable_sort(found.begin(), found.end(), [&](const Row<Function>& a, const Row<Function>& b) {
        return rank(a.generation) < rank(b.generation);
    });
    return found;
}

// ---- Element-wise functions against plain loops

struct PlainLoop {
    const Generation* generation; // the rows that meet it
    const char* name;
    const char* instructionSet;
};
const PlainLoop plainLoops[] = {
    {&generations::portable, "plain loop -O3", "sse2"},
    {&generations::nehalem, "plain loop -O3 -msse4.1", "sse4.1"},
    {&generations::avx2, "plain loop -O3 -mavx2", "avx2"},
    {&generations::avx512, "plain loop -O3 -mavx512{f,cd,dq,bw,vl} -mprefer-vector-width=512", "avx512"},
};

// loops: the plain loops of plainLoops, in its order; null where there is none.
template <class Function>
Contest elementwiseContest(const char* operation, DispatchTable<Function> table,
                           std::array<Function*, std::size(plainLoops)> loops)
{
    Contest contest{"Element-wise", operation, {}, {}};
    for (const Row<Function>& row : rowsHere(table))
        for (std::size_t p = 0; p < std::size(plainLoops); ++p)
            if (plainLoops[p].generation == row.generation && loops[p] && measure::thisMachineRuns(plainLoops[p].instructionSet)) {
                const std::size_t ours = contest.side(row.name, callOf(row.function));
                contest.match(ours, contest.side(plainLoops[p].name, callOf(loops[p])));
            }
    return contest;
}

std::vector<Comparison> elementwiseComparisons()
{
    std::vector<Comparison> all;
    const auto add = [&](const Contest& contest) {
        for (Comparison& comparison : run(contest))
            all.push_back(std::move(comparison));
    };
#define ZEVRA_CONTEST(name, family, operation, shape, ...) ZEVRA_CONTEST_##shape(name, #operation)
#define ZEVRA_CONTEST_binary(name, operation) \
    add(elementwiseContest(operation, tables::name,                                                      \
                           {bench::plainX86_64::name, bench::plainSse41::name, bench::plainAvx2::name, \
                            bench::plainAvx512::name}));
#define ZEVRA_CONTEST_OTHER(name, operation) \
    add(elementwiseContest(operation, tables::name,      \
                           {bench::plainX86_64::name, nullptr, bench::plainAvx2::name, bench::plainAvx512::name}));
#define ZEVRA_CONTEST_unary ZEVRA_CONTEST_OTHER
#define ZEVRA_CONTEST_ternary ZEVRA_CONTEST_OTHER
#define ZEVRA_CONTEST_scalarInPlace ZEVRA_CONTEST_OTHER
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_CONTEST)
#undef ZEVRA_CONTEST
#undef ZEVRA_CONTEST_binary
#undef ZEVRA_CONTEST_OTHER
#undef ZEVRA_CONTEST_unary
#undef ZEVRA_CONTEST_ternary
#undef ZEVRA_CONTEST_scalarInPlace
    return speed::summarise(all);
}

// ---- Math functions against glibc, libmvec and SLEEF

struct Library {
    const char* name;
    const char* files[2];
};
const Library libmvec{"glibc's libmvec", {"libmvec.so.1", "libmvec.so"}};
const Library sleef{"SLEEF (Debian's libsleef-dev)", {"libsleef.so.3", "libsleef.so"}};

void* open(const Library& library, std::vector<std::string>& notes)
{
    for (const char* file : library.files)
        if (void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL))
            return handle;
    notes.push_back(std::string(library.name) + " was not found: its rows are left out.");
    return nullptr;
}

// A vector function of a library, named prefix + the function's name + suffix, and the rows
// that meet it: those of the generation whose processors run its instruction set.
struct VectorPeer {
    const Generation* generation;
    const char* name;
    const Library* library;
    const char* prefix;
    const char* suffix;
    int bits;
    const char* instructionSet;
};
const VectorPeer vectorPeers[] = {
    {&generations::nehalem, "libmvec SSE4", &libmvec, "_ZGVbN2v_", "", 128, "sse4.1"},
    {&generations::nehalem, "SLEEF SSE4", &sleef, "Sleef_", "d2_u10sse4", 128, "sse4.1"},
    {&generations::sandybridge, "libmvec AVX", &libmvec, "_ZGVcN4v_", "", 256, "avx"},
    {&generations::sandybridge, "SLEEF AVX", &sleef, "Sleef_", "d4_u10avx", 256, "avx"},
    // A Bulldozer has AVX but not AVX2.
    {&generations::bulldozer, "libmvec AVX", &libmvec, "_ZGVcN4v_", "", 256, "avx"},
    {&generations::bulldozer, "SLEEF AVX", &sleef, "Sleef_", "d4_u10avx", 256, "avx"},
    // libmvec's AVX2 functions use FMA3 as well.
    {&generations::avx2, "libmvec AVX2", &libmvec, "_ZGVdN4v_", "", 256, "fma"},
    {&generations::avx2, "SLEEF AVX2", &sleef, "Sleef_", "d4_u10avx2", 256, "avx2"},
    // The AVX-512 rows meet libmvec's AVX-512 functions, and its AVX2 ones, which compilers call
    // where they keep to 256-bit vectors on these processors too.
    {&generations::avx512, "libmvec AVX-512", &libmvec, "_ZGVeN8v_", "", 512, "avx512"},
    {&generations::avx512, "libmvec AVX2", &libmvec, "_ZGVdN4v_", "", 256, "fma"},
    {&generations::avx512, "SLEEF AVX-512", &sleef, "Sleef_", "d8_u10avx512f", 512, "avx512"},
};

std::vector<Comparison> mathComparisons(std::vector<std::string>& notes)
{
    void* const handles[] = {open(libmvec, notes), open(sleef, notes)};
    const auto handleOf = [&](const Library* library) { return handles[library == &sleef ? 1 : 0]; };
#define ZEVRA_GLIBC(exportName, name, ...) bench::glibcLoop<bench::glibc_##name>,
    measure::MathFunction* const glibc[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_GLIBC)};
#undef ZEVRA_GLIBC
    std::vector<Comparison> all;
    for (std::size_t f = 0; f < std::size(measure::mathExports); ++f) {
        const measure::MathExport& function = measure::mathExports[f];
        const measure::Range& range = measure::ordinaryRange(function.function);
        Contest contest{"Math", function.name, {}, {}};
        for (const Row<measure::MathFunction>& row : rowsHere(function.table, function.twin)) {
            const auto ours = [&] { return contest.side(row.name, mathCallOf(row.function, range)); };
            if (row.generation == &generations::portable)
                contest.match(ours(), contest.side(std::string("glibc ") + function.name, mathCallOf(glibc[f], range)));
            for (const VectorPeer& peer : vectorPeers) {
                void* const handle = handleOf(peer.library);
                if (peer.generation != row.generation || !handle || !measure::thisMachineRuns(peer.instructionSet))
                    continue;
                const std::string symbol = std::string(peer.prefix) + function.name + peer.suffix;
                const void* const vector = dlsym(handle, symbol.c_str());
                if (!vector) {
                    notes.push_back(std::string(peer.library->name) + " has no " + symbol + ": left out.");
                    continue;
                }
                const auto walk = peer.bits == 128 ? speed::walk128 : peer.bits == 256 ? speed::walk256 : speed::walk512;
                contest.match(ours(), contest.side(peer.name, mathCallOf([walk, vector](const zev64f* x, zev64f* r, zevSize n) {
                                                       walk(vector, x, r, n);
                                                   }, range)));
            }
        }
        for (Comparison& comparison : run(contest))
            all.push_back(std::move(comparison));
    }
    return all;
}

// ---- Reductions against OpenBLAS, one child per core type

// OpenBLAS's core types, as OPENBLAS_CORETYPE names them, and the rows that meet each: what
// OpenBLAS runs on the processors of that generation. The portable rows meet Prescott, the core
// type OpenBLAS takes for an x86-64 processor it does not know. The Bulldozer kernels run on
// Piledriver processors too (their chain reaches the Bulldozer generation), where OpenBLAS runs
// its Piledriver kernels; those use FMA3, while its Bulldozer kernels use FMA4, which processors
// made today lack. Empty: OpenBLAS's own choice for this machine, against the export as
// zevLibrary_Init chose its row here.
struct CoreType {
    const char* name;
    const Generation* generation;
};
const CoreType coreTypes[] = {
    {"Prescott", &generations::portable}, {"Nehalem", &generations::nehalem}, {"Sandybridge", &generations::sandybridge},
    {"Bulldozer", &generations::bulldozer}, {"Piledriver", &generations::bulldozer}, {"Atom", &generations::bonnell},
    {"", nullptr},
};

// X(export, its OpenBLAS peer)
#define ZEVRA_REDUCTIONS(X)                            \
    X(zevCore_DotProduct_V32fV32f_S32f, blasDot)       \
    X(zevCore_DotProduct_V64fV64f_S64f, blasDot)       \
    X(zevCore_SumSquares_V32f_S32f, blasSquares)       \
    X(zevCore_SumSquares_V64f_S64f, blasSquares)

// Whether a reduction has a row of the core type's generation that runs here (or, for OpenBLAS's
// own choice, always): a child for a core type without one would time nothing.
bool meetsRowHere(const CoreType& core)
{
    bool any = !core.generation;
#define ZEVRA_REDUCTION(name, peer)                                                      \
    for (const auto& row : rowsHere(tables::name, bulldozer_fma3::name))                  \
        any |= row.generation == core.generation;
    ZEVRA_REDUCTIONS(ZEVRA_REDUCTION)
#undef ZEVRA_REDUCTION
    return any;
}

struct OpenBlas {
    float (*sdot)(int, const float*, int, const float*, int);
    double (*ddot)(int, const double*, int, const double*, int);
    void (*setThreads)(int);
    char* (*coreName)();
};

std::optional<OpenBlas> openOpenBlas()
{
    for (const char* file : {"libopenblas.so.0", "libopenblas.so"})
        if (void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
            OpenBlas blas{reinterpret_cast<float (*)(int, const float*, int, const float*, int)>(dlsym(handle, "cblas_sdot")),
                          reinterpret_cast<double (*)(int, const double*, int, const double*, int)>(dlsym(handle, "cblas_ddot")),
                          reinterpret_cast<void (*)(int)>(dlsym(handle, "openblas_set_num_threads")),
                          reinterpret_cast<char* (*)()>(dlsym(handle, "openblas_get_corename"))};
            if (blas.sdot && blas.ddot && blas.setThreads && blas.coreName)
                return blas;
        }
    return std::nullopt;
}

OpenBlas blas; // in a child, once opened

zevStatus blasDot(const zev32f* x, const zev32f* y, zev32f* result, zevSize n)
{
    *result = blas.sdot(int(n), x, 1, y, 1);
    return zevStatusOk;
}
zevStatus blasDot(const zev64f* x, const zev64f* y, zev64f* result, zevSize n)
{
    *result = blas.ddot(int(n), x, 1, y, 1);
    return zevStatusOk;
}
zevStatus blasSquares(const zev32f* x, zev32f* result, zevSize n)
{
    *result = blas.sdot(int(n), x, 1, x, 1);
    return zevStatusOk;
}
zevStatus blasSquares(const zev64f* x, zev64f* result, zevSize n)
{
    *result = blas.ddot(int(n), x, 1, x, 1);
    return zevStatusOk;
}

template <class Function>
std::string chosenRowName(DispatchTable<Function> table, Function* chosen)
{
    const DispatchEntry<Function>* row = rowOf(table, chosen);
    return row ? row->kind->name : "no row of its table";
}

template <class Function>
Contest reductionContest(const char* name, DispatchTable<Function> table, Function* twin, Function* exported,
                         Function* chosen, Function* peer, const CoreType& core)
{
    Contest contest{"Reductions", name, {}, {}};
    const std::string peerName = std::string("OpenBLAS ") + blas.coreName();
    if (!core.generation) {
        const std::size_t ours = contest.side("export here (" + chosenRowName(table, chosen) + ")", callOf(exported));
        contest.match(ours, contest.side(peerName, callOf(peer)));
    }
    for (const Row<Function>& row : rowsHere(table, twin))
        if (row.generation == core.generation)
            contest.match(contest.side(row.name, callOf(row.function)), contest.side(peerName, callOf(peer)));
    return contest;
}

// In the child: the reductions of the rows that meet the core type OpenBLAS was loaded with, one
// line per comparison on standard output.
int reductionChild(const CoreType& core)
{
    const std::optional<OpenBlas> opened = openOpenBlas();
    if (!opened)
        return 3;
    blas = *opened;
    blas.setThreads(1); // as the kernels use one
    zevLibrary_Init();
    std::vector<Comparison> all;
    const auto add = [&](const Contest& contest) {
        for (Comparison& comparison : run(contest))
            all.push_back(std::move(comparison));
    };
#define ZEVRA_REDUCTION(name, peer)                                                                              \
    add(reductionContest<decltype(::name)>(#name, tables::name, bulldozer_fma3::name, ::name, slots.name,          \
                                           static_cast<decltype(::name)*>(peer), core));
    ZEVRA_REDUCTIONS(ZEVRA_REDUCTION)
#undef ZEVRA_REDUCTION
    for (const Comparison& comparison : all) {
        std::printf("%s\t%s\t%s", comparison.function.c_str(), comparison.ours.c_str(), comparison.peer.c_str());
        for (const double ratio : comparison.ratio)
            std::printf("\t%.17g", ratio);
        std::printf("\n");
    }
    return 0;
}

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

std::vector<Comparison> reductionComparisons(std::vector<std::string>& notes)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        notes.push_back("OpenBLAS was left out: this program could not find itself to start its children.");
        return {};
    }
    self[length] = 0;
    std::vector<Comparison> all;
    for (const CoreType& core : coreTypes) {
        if (!meetsRowHere(core))
            continue;
        // The child inherits the environment: OpenBLAS reads it when the child loads it.
        if (*core.name)
            setenv("OPENBLAS_CORETYPE", core.name, 1);
        else
            unsetenv("OPENBLAS_CORETYPE");
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
        // exec: the child's own status, a signal included, reaches pclose.
        std::string command = "exec '";
        command.append(self).append("' --openblas-child '").append(core.name).append("' --rounds ").append(std::to_string(rounds));
        FILE* child = popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        while (child && std::fgets(buffer, sizeof buffer, child))
            output += buffer;
        const int status = child ? pclose(child) : -1;
        const std::string which = *core.name ? std::string("as ") + core.name : std::string("with its own choice");
        if (status != 0) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
                notes.push_back("OpenBLAS (Debian's libopenblas-dev) was not found: the reductions are left out.");
                break;
            }
            const std::string why = WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status)))
                                                        : "status " + std::to_string(status);
            notes.push_back("OpenBLAS run " + which + " did not finish here (" + why + "): its rows are left out.");
            continue;
        }
        std::istringstream lines(output);
        std::string line;
        const std::size_t before = all.size();
        while (std::getline(lines, line)) {
            const std::vector<std::string> fields = split(line, '\t');
            if (fields.size() != 3 + sizes.size())
                continue;
            Comparison comparison{"Reductions", fields[0], fields[1], fields[2], {}, {}, {}, 1};
            for (std::size_t s = 0; s < sizes.size(); ++s)
                comparison.ratio.push_back(std::strtod(fields[3 + s].c_str(), nullptr));
            comparison.lowest = comparison.highest = comparison.ratio;
            all.push_back(std::move(comparison));
        }
        if (all.size() == before)
            notes.push_back("OpenBLAS run " + which + " gave no rows.");
    }
    unsetenv("OPENBLAS_CORETYPE");
    // Grouped by export, the export's own row first.
    std::stable_sort(all.begin(), all.end(), [](const Comparison& a, const Comparison& b) { return a.function < b.function; });
    return all;
}

// ---- The generator against std::mt19937

[[gnu::noinline]] void mersenneWords(std::mt19937& engine, zev32u* samples, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = zev32u(engine());
}

[[gnu::noinline]] void mersenneDoubles(std::mt19937& engine, zev64f* samples, std::size_t n)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = unit(engine);
}

template <class T>
std::function<Call(std::size_t)> generatorCall(std::function<void(T*, std::size_t)> fill)
{
    return [fill](std::size_t n) -> Call {
        const bench::Array<T> samples(n, 0);
        return [fill, s = samples.data, n] { fill(s, n); };
    };
}

std::vector<Comparison> generatorComparisons()
{
    const auto record = std::make_shared<zevRandom_WELL1024a>();
    zevRandom_WELL1024a_Init(record.get());
    const auto engine = std::make_shared<std::mt19937>();
    std::vector<Comparison> all;
    const auto add = [&](const char* function, auto ours, auto peer) {
        Contest contest{"Generator", function, {}, {}};
        contest.match(contest.side("WELL1024a", ours), contest.side("std::mt19937", peer));
        for (Comparison& comparison : run(contest))
            all.push_back(std::move(comparison));
    };
    add("32-bit words",
        generatorCall<zev32u>([record](zev32u* s, std::size_t n) { zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(record.get(), s, n); }),
        generatorCall<zev32u>([engine](zev32u* s, std::size_t n) { mersenneWords(*engine, s, n); }));
    add("doubles in [0, 1)",
        generatorCall<zev64f>([record](zev64f* s, std::size_t n) {
            zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(record.get(), 0.0, 1.0, s, n);
        }),
        generatorCall<zev64f>([engine](zev64f* s, std::size_t n) { mersenneDoubles(*engine, s, n); }));
    return all;
}

// ---- The report

std::string processorName()
{
    char text[256];
    zevSize length = sizeof text;
    std::string name = zevLibrary_GetString(zevEnumerationCpuFullName, 0, text, &length) == zevStatusOk
                           ? std::string(text, length)
                           : std::string("this processor");
    while (!name.empty() && name.back() == '\0')
        name.pop_back();
    zevCpuMicroarchitecture microarchitecture;
    length = sizeof text;
    if (zevLibrary_GetCpuMicroarchitecture(&microarchitecture) == zevStatusOk && microarchitecture != zevCpuMicroarchitectureUnknown &&
        zevLibrary_GetString(zevEnumerationCpuMicroarchitecture, zev32u(microarchitecture), text, &length) == zevStatusOk)
        name += ", " + std::string(text, strnlen(text, length));
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        const unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
        const unsigned displayFamily = family == 0xF ? family + ((eax >> 20) & 0xFF) : family;
        const unsigned displayModel = family == 0x6 || family == 0xF ? model + (((eax >> 16) & 0xF) << 4) : model;
        name += " (family " + std::to_string(displayFamily) + ", model " + std::to_string(displayModel) + ")";
    }
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tablePath, chartPath, readmePath, childCore;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (i + 1 == argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--table")
            tablePath = value;
        else if (option == "--chart")
            chartPath = value;
        else if (option == "--readme")
            readmePath = value;
        else if (option == "--rounds" && std::atoi(value.c_str()) > 0)
            rounds = std::atoi(value.c_str());
        else if (option == "--openblas-child")
            child = true, childCore = value;
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (child) {
        for (const CoreType& core : coreTypes)
            if (childCore == core.name)
                return reductionChild(core);
        return 2;
    }
    zevLibrary_Init();

    const auto start = std::chrono::steady_clock::now();
    speed::Report report{processorName(), sizes, rounds, {}, {}};
    const auto append = [&](std::vector<Comparison> comparisons) {
        report.comparisons.insert(report.comparisons.end(), comparisons.begin(), comparisons.end());
    };
    append(mathComparisons(report.notes));
    append(elementwiseComparisons());
    append(reductionComparisons(report.notes));
    append(generatorComparisons());
    std::fprintf(stderr, "%s: %.0f s\n", program, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

    const std::string text = speed::table(report);
    bool written = true;
    if (!tablePath.empty())
        written &= markdown::writeFile(program, tablePath, text);
    else if (readmePath.empty())
        std::fputs(text.c_str(), stdout);
    if (!readmePath.empty())
        written &= markdown::updateSection(program, readmePath, tableStart, tableEnd, text);
    if (!chartPath.empty()) {
        const std::vector<uint8_t> png = speed::chart(report);
        written &= markdown::writeFile(program, chartPath, std::string(png.begin(), png.end()));
    }
    return written ? 0 : 1;
}
