// SPDX-License-Identifier: BSD-3-Clause
#include "measure/contests.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>

#include "library/dispatch_tables.h"
#include "library/slots.h"
#include "measure/arrays.h"
#include "measure/fma3_twins.h"
#include "measure/implementations.h"
#include "measure/math_functions.h"
#include "measure/plain_loops.h"
#include "measure/this_machine.h"

namespace zevra::measure {
namespace {

// Taken from the two ends of lengths, so that list has to stay in ascending order: here 10 and 1
// << 22. streamingLength is not among them.
constexpr std::size_t shortest = lengths[0], longest = lengths[std::size(lengths) - 1];

// The contender of that name, added the first time: a row that meets several peers is timed once.
std::size_t contender(Contest& contest, const std::string& name, const Generation* generation,
                      std::function<Call(std::size_t)> prepare)
{
    // The name alone identifies a contender within a contest. When it is already there, the
    // generation and prepare passed this time are dropped, so two different implementations must
    // not share a name.
    for (std::size_t i = 0; i < contest.contenders.size(); ++i)
        if (contest.contenders[i].name == name)
            return i;
    contest.contenders.push_back({name, generation, std::move(prepare)});
    // Contenders are only appended, so an index handed out earlier, such as one stored in a Match,
    // stays valid while the vector grows.
    return contest.contenders.size() - 1;
}

// The bytes a call reads and writes per element, by the shape of its export.
#define ZEVRA_BYTES_binary(In, Out) (2 * sizeof(In) + sizeof(Out))
#define ZEVRA_BYTES_unary(In, Out) (sizeof(In) + sizeof(Out))
#define ZEVRA_BYTES_ternary(In, Out) (3 * sizeof(In) + sizeof(Out))
// The output counts twice because it is read and written in place; the scalar itself is not
// counted. With 4-byte In and Out this gives 4 + 2 * 4 = 12.
#define ZEVRA_BYTES_scalarInPlace(In, Out) (sizeof(In) + 2 * sizeof(Out))
// A reduction writes one result however long its input is, so Out adds nothing per element.
#define ZEVRA_BYTES_binaryReduction(In, Out) (2 * sizeof(In))
#define ZEVRA_BYTES_unaryReduction(In, Out) sizeof(In)

const Generation* generationOf(const RowKind* kind) { return kind ? kind->generation : nullptr; }

// The implementations of a table that run here, in the order of the generations, the same in
// every contest: the portable rows first.
template <class Function>
std::vector<Implementation<Function>> rowsHere(DispatchTable<Function> table, Function* twin)
{
    std::vector<Implementation<Function>> found = runnableImplementationsOf(table, twin);
    const auto rank = [](const Implementation<Function>& implementation) {
        // Generations are compared by address. One that is not in generations::all gets the rank
        // one past the last, and its rows sort to the end.
        const Generation* generation = generationOf(implementation.kind);
        return std::find(std::begin(generations::all), std::end(generations::all), generation) - std::begin(generations::all);
    };
    // The sort has to be stable: rows of one generation have equal rank and keep the order of the
    // dispatch table.
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return found;
}

// The calls, by signature. A function of (const T*, const T*, T*, n) is either binary or takes a
// scalar through its second pointer (a multiply-add by s, a dot product's result): the arrays
// serve both.
template <class In, class Out>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const In*, const In*, Out*, zevSize))
{
    // The outer lambda holds just the function pointer, and the arrays are filled when it is
    // called with a length. The inner one keeps raw pointers, which outlive the Array objects
    // because the slots stay mapped for the whole process. Preparing another call refills the same
    // slots, so a prepared call can count on its inputs only until then.
    return [f](std::size_t n) -> Call {
        // A kernel that reads a scalar through its second pointer gets y[0], which is 1 for
        // floating-point types: T(1) + T(0 % 97) / T(128).
        const Array<In> x(n, 0), y(n, 1);
        const Array<Out> result(n, 2);
        return [f, x = x.data, y = y.data, r = result.data, n] { f(x, y, r, n); };
    };
}

// Unary reductions have this signature too. Their result array is still n elements long, though
// they need only its start.
template <class T>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const T*, T*, zevSize))
{
    return [f](std::size_t n) -> Call {
        const Array<T> x(n, 0), result(n, 1);
        return [f, x = x.data, r = result.data, n] { f(x, r, n); };
    };
}

template <class T>
std::function<Call(std::size_t)> callOf(zevStatus (*f)(const T*, const T*, const T*, T*, zevSize))
{
    // Each array of a call needs a slot number of its own, since two arrays with the same number
    // would overlay each other; arraySlot aborts from 8 on.
    return [f](std::size_t n) -> Call {
        const Array<T> x(n, 0), y(n, 1), z(n, 2), result(n, 3);
        return [f, x = x.data, y = y.data, z = z.data, r = result.data, n] { f(x, y, z, r, n); };
    };
}

// ---- Math functions

// A set of inputs of a Math function: drawn from a range, and, where share is above 0, that share
// of them, at random places, drawn from [largeLow, largeHigh] instead; such a mix is timed only
// at the lengths that hold one of those at least.
struct MathInputs {
    // The key by which inputsOf picks a function's entries out of otherInputs.
    Function function;
    const char* label;
    Draw draw;
    double low, high;
    double share, largeLow, largeHigh;
    std::size_t longest;
};

// Beyond each function's ordinary range (its first range in math/functions.h): where its
// implementations take other paths. On [-708, -700] exp's results are normal, an intermediate
// subnormal. sin and tan reduce arguments beyond a few thousand exactly, element by element;
// an array of such arguments costs so much more that it is not timed at the longest length, nor
// are the mixes that hold more of them than one in a thousand.
constexpr MathInputs otherInputs[] = {
    {Function::exp, "[-708, -700]", Draw::uniform, -708, -700, 0, 0, 0, longest},
    {Function::sin, "[-1e5, 1e5]", Draw::uniform, -1e5, 1e5, 0, 0, 0, 1 << 16},
    {Function::sin, "[-1e6, 1e6]", Draw::uniform, -1e6, 1e6, 0, 0, 0, 1 << 16},
    {Function::sin, "[-10, 10], 0.1% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.001, -1e6, 1e6, longest},
    {Function::sin, "[-10, 10], 1% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.01, -1e6, 1e6, 1 << 16},
    {Function::sin, "[-10, 10], 10% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.1, -1e6, 1e6, 1 << 16},
    {Function::tan, "[-1e5, 1e5]", Draw::uniform, -1e5, 1e5, 0, 0, 0, 1 << 16},
    {Function::tan, "[-1e6, 1e6]", Draw::uniform, -1e6, 1e6, 0, 0, 0, 1 << 16},
    {Function::tan, "[-10, 10], 0.1% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.001, -1e6, 1e6, longest},
    {Function::tan, "[-10, 10], 1% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.01, -1e6, 1e6, 1 << 16},
    {Function::tan, "[-10, 10], 10% from [-1e6, 1e6]", Draw::uniform, -10, 10, 0.1, -1e6, 1e6, 1 << 16},
};

std::vector<MathInputs> inputsOf(Function function)
{
    const Range& ordinary = ordinaryRange(function);
    // The ordinary range comes first, with a share of 0, so that mathCallOf replaces none of its
    // inputs, and runs up to the longest length.
    std::vector<MathInputs> inputs = {{function, ordinary.label, ordinary.draw, ordinary.low, ordinary.high, 0, 0, 0, longest}};
    for (const MathInputs& other : otherInputs)
        if (other.function == function)
            inputs.push_back(other);
    return inputs;
}

using ArrayFunction = std::function<zevStatus(const zev64f*, zev64f*, zevSize)>;

// The same inputs for every contender: the same random words.
std::function<Call(std::size_t)> mathCallOf(ArrayFunction f, const MathInputs& inputs)
{
    // inputs is captured by value: the caller passes an element of a temporary vector that is gone
    // long before the contest is timed.
    return [f = std::move(f), inputs](std::size_t n) -> Call {
        const Array<zev64f> x(n, 0), result(n, 1);
        // The engine is seeded anew for each preparation. One engine shared between preparations
        // would give every contender different inputs, depending on the order in which they are
        // prepared.
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i < n; ++i)
            x.data[i] = drawInput(inputs.draw, inputs.low, inputs.high, random);
        // Marks the places already replaced. A place drawn twice is drawn again, so exactly k
        // distinct elements become large.
        std::vector<bool> large(n);
        // The count is rounded to the nearest integer: a share of 0.01 of 1024 elements is 10.24,
        // so 10 are replaced, and 0.001 of 65536 is 65.536, so 66. The redrawing below ends only
        // because the share is at most 1, which keeps k within n.
        for (std::size_t k = std::size_t(std::lround(double(n) * inputs.share)); k > 0; --k) {
            std::size_t i = random() % n;
            while (large[i])
                i = random() % n;
            large[i] = true;
            x.data[i] = drawInput(Draw::uniform, inputs.largeLow, inputs.largeHigh, random);
        }
        // All the drawing is done by now; the call itself runs nothing but f on the finished
        // array.
        return [f, x = x.data, r = result.data, n] { f(x, r, n); };
    };
}

// ---- Element-wise functions

template <class Function>
Contest elementwiseContest(const char* name, const char* operation, std::size_t bytesPerElement,
                           DispatchTable<Function> table, Function* twin, Function* PlainLoops::*loop)
{
    Contest contest{"Element-wise", name, operation, shortest, longest, bytesPerElement, {}, {}};
    const std::vector<Implementation<Function>> rows = rowsHere(table, twin);
    for (const PlainLoopSet& set : plainLoopSets) {
        // A plain loop joins the contest only if the machine runs its instruction set and a row of
        // its generation runs here too, so none is listed without a match.
        if (!thisMachineRuns(set.instructionSet))
            continue;
        for (const Implementation<Function>& row : rows)
            if (generationOf(row.kind) == set.generation) {
                // The plain loop is added before the row it meets, which makes the first one
                // contender 0, the anchor. The member pointer picks this export's loop out of the
                // set.
                const std::size_t plain = contender(contest, set.name, nullptr, callOf(set.loops->*loop));
                contest.matches.push_back({contender(contest, row.name, set.generation, callOf(row.function)), plain});
            }
    }
    // Adds the rows that met no plain loop. For those already in the contest, contender finds the
    // name and changes nothing.
    for (const Implementation<Function>& row : rows)
        contender(contest, row.name, generationOf(row.kind), callOf(row.function));
    return contest;
}

// ---- Reductions

template <class Function>
Contest reductionContest(const char* name, std::size_t bytesPerElement, DispatchTable<Function> table,
                         Function* twin, Function* exported, Function* chosen, Function* peer, const OpenBlasCore* core)
{
    Contest contest{"Reductions", name, name, shortest, longest, bytesPerElement, {}, {}};
    const std::vector<Implementation<Function>> rows = rowsHere(table, twin);
    // Stays as it is when the chosen function is none of the rows listed here; the generation then
    // stays null.
    std::string chosenName = "a row of no known kind";
    const Generation* chosenGeneration = nullptr;
    for (const Implementation<Function>& row : rows) {
        contender(contest, row.name, generationOf(row.kind), callOf(row.function));
        // The chosen kernel is recognised by its address among the runnable rows, whose kind then
        // supplies the label and the generation.
        if (row.function == chosen)
            chosenName = row.name, chosenGeneration = generationOf(row.kind);
    }
    // Calls the public export rather than the row's kernel, and its name differs from the row's,
    // so it is a contender of its own even where both end in the same kernel.
    const std::size_t ours = contender(contest, "export here (" + chosenName + ")", chosenGeneration, callOf(exported));
    const std::string coreName = openblasCoreName();
    // Without a core name there is no peer: the rows and the export are still timed, but the
    // contest has no matches.
    if (coreName.empty())
        return contest;
    const std::size_t blas = contender(contest, "OpenBLAS " + coreName, nullptr, callOf(peer));
    // With a core type, every row of its generation meets OpenBLAS. If none runs here, the peer
    // stays a contender without a match.
    if (!core)
        contest.matches.push_back({ours, blas});
    else
        for (const Implementation<Function>& row : rows)
            if (generationOf(row.kind) == core->generation)
                contest.matches.push_back({contender(contest, row.name, core->generation, callOf(row.function)), blas});
    return contest;
}

// ---- The generator

[[gnu::noinline]] void mersenneWords(std::mt19937& engine, zev32u* samples, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = zev32u(engine());
}

[[gnu::noinline]] void mersenneDoubles(std::mt19937& engine, zev64f* samples, std::size_t n)
{
    // A double needs 53 random bits and the engine gives 32 at a time, so each sample takes two of
    // its words.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = unit(engine);
}

// T cannot be deduced from a lambda, so callers name it: generatorCall<zev32u>(...). Constructing
// the Array writes all n elements, so their pages are already backed by memory when fill first
// runs.
template <class T>
std::function<Call(std::size_t)> generatorCall(std::function<void(T*, std::size_t)> fill)
{
    return [fill](std::size_t n) -> Call {
        const Array<T> samples(n, 0);
        return [fill, s = samples.data, n] { fill(s, n); };
    };
}

} // namespace

bool servesCurrentProcessors(const Generation* generation) { return !generation || generation->microarchitecture == 0; }

std::vector<Contest> mathContests()
{
    std::vector<Contest> contests;
    for (const MathExport& function : mathExports) {
        const std::vector<MathPeer> peers = mathPeersOf(function);
        const std::vector<MathImplementation> rows = rowsHere(function.table, function.twin);
        for (const MathInputs& inputs : inputsOf(function.function)) {
            const std::string on = std::string(" on ") + inputs.label;
            // A mix starts at the length that holds one large input: a share of 0.001 gives 1000,
            // so lengths 10 and 100 are left out and 1 << 10 is the first one timed.
            const std::size_t shortestMix = inputs.share > 0 ? std::size_t(std::ceil(1 / inputs.share)) : shortest;
            Contest contest{"Math", function.exportName + on, function.name + on, shortestMix, inputs.longest, 2 * sizeof(zev64f), {}, {}};
            // Added before any row, so that glibc is contender 0, the anchor.
            const std::size_t glibc =
                contender(contest, "glibc scalar", nullptr, mathCallOf(glibcLoopOf(function.function), inputs));
            for (const MathImplementation& row : rows) {
                const Generation* generation = generationOf(row.kind);
                const std::size_t ours = contender(contest, row.name, generation, mathCallOf(row.function, inputs));
                if (generation == &generations::portable)
                    contest.matches.push_back({ours, glibc});
                // A peer is added only once a row of its generation runs here. A second row of
                // that generation finds it by name and shares it.
                for (const MathPeer& peer : peers)
                    if (peer.generation == generation)
                        contest.matches.push_back({ours, contender(contest, peer.name, nullptr, mathCallOf(peer, inputs))});
            }
            contests.push_back(std::move(contest));
        }
    }
    return contests;
}

std::vector<Contest> elementwiseContests()
{
    std::vector<Contest> contests;
// One identifier names the export's string, its dispatch table, its twin and its member of
// PlainLoops, so an export in the list needs all of them. The twin's address is null where a weak
// declaration stays undefined.
#define ZEVRA_CONTEST(name, family, operation, shape, In, Out, ...)                                              \
    contests.push_back(elementwiseContest(#name, #operation, ZEVRA_BYTES_##shape(In, Out), tables::name,         \
                                          &bulldozer_fma3::name, &PlainLoops::name));
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_CONTEST)
#undef ZEVRA_CONTEST
    return contests;
}

std::vector<Contest> reductionContests(const OpenBlasCore* core)
{
    std::vector<Contest> contests;
// slots.name is read while the contests are built, so the library must have chosen its rows before
// this runs for the label to name the row that the export calls.
#define ZEVRA_CONTEST(name, family, operation, shape, In, Out, ...)                                           \
    contests.push_back(reductionContest(#name, ZEVRA_BYTES_##shape(In, Out), tables::name, &bulldozer_fma3::name, &::name, slots.name, \
                                        &openblas::name, core));
    ZEVRA_REDUCTION_EXPORTS(ZEVRA_CONTEST)
#undef ZEVRA_CONTEST
    return contests;
}

bool meetsRowHere(const OpenBlasCore& core)
{
    bool any = false;
// A twin carries the kind of its Bulldozer row, so a linked twin counts for that generation even
// on a machine without FMA4.
#define ZEVRA_ROWS(name, ...)                                                      \
    for (const auto& row : rowsHere(tables::name, &bulldozer_fma3::name))          \
        any |= generationOf(row.kind) == core.generation;
    ZEVRA_REDUCTION_EXPORTS(ZEVRA_ROWS)
#undef ZEVRA_ROWS
    return any;
}

std::vector<Contest> generatorContests()
{
    // The generators' states are shared pointers because the returned calls use them after this
    // function has ended. Both contests use the same two states, and no call resets them: each
    // continues the sequence where the last one stopped, so calls must not run at the same time.
    const auto record = std::make_shared<zevRandom_WELL1024a>();
    zevRandom_WELL1024a_Init(record.get());
    const auto engine = std::make_shared<std::mt19937>();
    std::vector<Contest> contests;
    const auto add = [&](const char* what, std::size_t bytes, auto ours, auto peer) {
        Contest contest{"Generator", std::string("WELL1024a ") + what, what, shortest, longest, bytes, {}, {}};
        // The peer goes in first, as the anchor. Both contenders have a null generation, since
        // neither comes from a dispatch table.
        const std::size_t mersenne = contender(contest, "std::mt19937", nullptr, peer);
        contest.matches.push_back({contender(contest, "WELL1024a", nullptr, ours), mersenne});
        contests.push_back(std::move(contest));
    };
    add("32-bit words", sizeof(zev32u),
        generatorCall<zev32u>([record](zev32u* s, std::size_t n) { zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(record.get(), s, n); }),
        generatorCall<zev32u>([engine](zev32u* s, std::size_t n) { mersenneWords(*engine, s, n); }));
    add("doubles in [0, 1)", sizeof(zev64f),
        generatorCall<zev64f>([record](zev64f* s, std::size_t n) {
            zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(record.get(), 0.0, 1.0, s, n);
        }),
        generatorCall<zev64f>([engine](zev64f* s, std::size_t n) { mersenneDoubles(*engine, s, n); }));
    return contests;
}

} // namespace zevra::measure
