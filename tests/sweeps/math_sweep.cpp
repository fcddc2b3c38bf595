// SPDX-License-Identifier: BSD-3-Clause
// The Math sweep: every row of the tables of every Math function that runs here (a Bulldozer row
// as its FMA3 twin) on 10^8 inputs, bit for bit against the model of its arithmetic for each
// element's path (tests/support/math_row_models.h), as the kernel test compares them.
//
// The inputs come in chunks of 2^14: the mixture of tests/support/math_inputs.h (random bit
// patterns, subnormals, special values, the places where the functions turn), with stretches of
// 256 replaced by inputs drawn from one of the function's ranges and turning points
// (math/functions.h), which fill whole blocks (the blocks of ordinary inputs take a shorter path
// in some rows). Every implementation of the
// function walks the chunk in calls of random lengths, from the input array at a random offset
// (one pass in 16 from an address that is not a multiple of 8, all one element at a time), the
// results at another, one call in eight in place; so heads, blocks and tails all occur. The
// models, the expensive part, run once per chunk for every path some implementation needs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "measure/math_functions.h"
#include "tests/support/math_inputs.h"
#include "tests/support/math_row_models.h"
#include "tests/sweeps/parts.h"
#include "tests/sweeps/sweep.h"

namespace zevra::sweeps {
namespace {
using test::MathRow;
using test::RowModel;
using Model = test::math_rows::Model;

constexpr std::size_t chunk = std::size_t(1) << 14;
constexpr std::size_t stretch = 256;

uint64_t toBits(double value) { return std::bit_cast<uint64_t>(value); }

// Where the ordinary inputs of a function are drawn from.
struct InputRange {
    measure::Draw draw;
    double low, high;
};

struct Function {
    const char* exportName;
    std::vector<InputRange> ranges;
};

const std::vector<Function>& functions()
{
    static const std::vector<Function> all = [] {
        std::vector<Function> result;
        for (const measure::MathExport& function : measure::mathExports) {
            Function f{function.exportName, {}};
            for (const measure::Range& range : measure::ranges)
                if (range.function == function.function)
                    f.ranges.push_back({range.draw, range.low, range.high});
            for (const measure::TurningPoints& points : measure::turningPoints)
                if (points.function == function.function)
                    f.ranges.push_back({points.draw, points.low, points.high});
            result.push_back(std::move(f));
        }
        return result;
    }();
    return all;
}
const std::size_t functionCount = std::size(measure::mathExports);

// One call of a pass: `length` elements from `from`, in place or not, and which of them the
// implementation computes in its blocks.
struct Segment {
    std::size_t from, length;
    bool inPlace;
    test::Phases phases;
};

// How one implementation walks one chunk.
struct Pass {
    std::size_t xOffset, resultOffset; // bytes past a 64-byte boundary
    std::vector<Segment> segments;
};

// The wanted bits of one model for the elements of the chunk that some pass needs it for.
struct Wanted {
    Model* model;
    std::vector<uint64_t> bits = std::vector<uint64_t>(chunk);
    std::vector<unsigned char> needed = std::vector<unsigned char>(chunk);
};

struct Implementation {
    const MathRow* row;
    std::unique_ptr<Tally> tally;
};

class MathSweep {
public:
    explicit MathSweep(uint64_t inputsPerImplementation) : chunks_((inputsPerImplementation + chunk - 1) / chunk)
    {
        for (std::size_t f = 0; f < functionCount; ++f) {
            models_[f] = std::make_unique<Tally>(std::string(functions()[f].exportName) + ": inputs and models");
            for (const MathRow& row : test::mathRows()) {
                if (row.name.rfind(std::string(functions()[f].exportName) + ",", 0) != 0)
                    continue;
                if (!row.model) {
                    findings_.problems.push_back(row.name + ": its implementation states no walk (ZEVRA_MATH_IMPLEMENTATION)");
                    continue;
                }
                if (!row.function) {
                    if (row.kind == &rows::BulldozerFMA4 && measure::thisMachineRuns("fma"))
                        findings_.problems.push_back(row.name + " has no FMA3 twin linked");
                    else
                        findings_.skipped.push_back(row.name);
                    continue;
                }
                implementations_[f].push_back({&row, std::make_unique<Tally>(row.name)});
            }
        }
    }

    std::size_t units() const { return chunks_ * functionCount; }
    std::size_t chunks() const { return chunks_; }
    const Findings& findings() const { return findings_; }

    std::vector<const Tally*> tallies() const
    {
        std::vector<const Tally*> all;
        for (const auto& implementations : implementations_)
            for (const Implementation& implementation : implementations)
                all.push_back(implementation.tally.get());
        return all;
    }
    std::vector<const Tally*> modelTallies() const
    {
        std::vector<const Tally*> all;
        for (const auto& tally : models_)
            all.push_back(tally.get());
        return all;
    }

    // Unit u is chunk u / n of function u % n (n functions), so that all functions run side by side.
    void operator()(std::size_t unit)
    {
        thread_local Worker worker;
        const std::size_t f = unit % functionCount, c = unit / functionCount;
        worker.run(functions()[f], implementations_[f], *models_[f], seedOf(1, f, c));
    }

private:
    struct Worker {
        std::vector<double> inputs;
        Bytes xBytes{chunk * sizeof(double)}, resultBytes{chunk * sizeof(double)};
        std::vector<Wanted> wanted;
        std::vector<Pass> passes;

        unsigned char* x(const Pass& pass) { return xBytes.start() + pass.xOffset; }
        unsigned char* result(const Pass& pass) { return resultBytes.start() + pass.resultOffset; }
        unsigned char* input(const Pass& pass, const Segment& segment)
        {
            return (segment.inPlace ? result(pass) : x(pass)) + segment.from * sizeof(double);
        }

        Wanted& wantedOf(Model* model)
        {
            for (Wanted& w : wanted)
                if (w.model == model)
                    return w;
            return wanted.emplace_back(Wanted{model});
        }

        void run(const Function& function, std::vector<Implementation>& implementations, Tally& models, uint64_t seed)
        {
            uint64_t start = threadNanoseconds();
            makeInputs(function, seed);
            for (Wanted& w : wanted)
                std::fill(w.needed.begin(), w.needed.end(), 0);
            passes.resize(implementations.size());
            for (std::size_t i = 0; i < implementations.size(); ++i)
                plan(*implementations[i].row->model, passes[i], seedOf(2, seed, i));
            uint64_t evaluations = 0;
            for (Wanted& w : wanted)
                for (std::size_t i = 0; i < chunk; ++i)
                    if (w.needed[i]) {
                        w.bits[i] = toBits(w.model(inputs[i]));
                        ++evaluations;
                    }
            models.add(evaluations, 0, threadNanoseconds() - start);

            for (std::size_t i = 0; i < implementations.size(); ++i) {
                Tally& tally = *implementations[i].tally;
                if (tally.failed())
                    continue;
                start = threadNanoseconds();
                walk(*implementations[i].row, passes[i], tally, seed);
                tally.add(chunk, passes[i].segments.size(), threadNanoseconds() - start);
            }
        }

        void makeInputs(const Function& function, uint64_t seed)
        {
            inputs = test::mathInputs(chunk, seed);
            Random random(seed);
            for (std::size_t from = 0; from < chunk; from += stretch)
                if (random.oneIn(2)) {
                    const InputRange& range = function.ranges[random.below(function.ranges.size())];
                    for (std::size_t i = from; i < from + stretch; ++i)
                        inputs[i] = measure::drawInput(range.draw, range.low, range.high, [&] { return random.next(); });
                }
        }

        // Where the arrays lie and where the calls start, and which model each element needs.
        void plan(const RowModel& model, Pass& pass, uint64_t seed)
        {
            Random random(seed);
            pass.xOffset = 8 * random.below(8) + (random.oneIn(16) ? 1 + random.below(7) : 0);
            pass.resultOffset = random.below(64);
            pass.segments.clear();
            const std::size_t around = 3 * model.block + model.alignment / 8 + 2;
            for (std::size_t from = 0; from < chunk;) {
                Segment segment{from, std::min(drawLength(random, around, 4096), chunk - from), random.oneIn(8), {}};
                segment.phases = test::phasesOf(input(pass, segment), segment.length, model);
                pass.segments.push_back(segment);
                const test::Phases& phases = segment.phases;
                unsigned char* const one = wantedOf(model.oneAtATime).needed.data() + from;
                unsigned char* const blocks = wantedOf(model.blocks).needed.data() + from;
                std::memset(one, 1, phases.head);
                std::memset(blocks + phases.head, 1, phases.blocked);
                std::memset(one + phases.head + phases.blocked, 1, segment.length - phases.head - phases.blocked);
                from += segment.length;
            }
        }

        void walk(const MathRow& row, const Pass& pass, Tally& tally, uint64_t seed)
        {
            const RowModel& model = *row.model;
            const Wanted& one = wantedOf(model.oneAtATime);
            const Wanted& blocks = wantedOf(model.blocks);
            unsigned char* const x = this->x(pass);
            unsigned char* const result = this->result(pass);
            const std::size_t bytes = chunk * sizeof(double);
            std::memcpy(x, inputs.data(), bytes);
            std::memset(result - 64, untouched, bytes + 128);
            for (const Segment& segment : pass.segments) {
                unsigned char* const in = input(pass, segment);
                unsigned char* const out = result + segment.from * sizeof(double);
                if (segment.inPlace)
                    std::memcpy(out, &inputs[segment.from], segment.length * sizeof(double));
                row.function(reinterpret_cast<const zev64f*>(in), reinterpret_cast<zev64f*>(out), segment.length);

                for (std::size_t i = 0; i < segment.length; ++i) {
                    uint64_t got;
                    std::memcpy(&got, out + i * sizeof got, sizeof got);
                    const std::size_t at = segment.from + i;
                    const bool inBlock = segment.phases.inBlock(i);
                    const uint64_t wanted = (inBlock ? blocks : one).bits[at];
                    if (!test::sameResult(model, got, wanted)) {
                        tally.fail(format("f(0x%016llx) = 0x%016llx, its model gives 0x%016llx (%s); element %zu of a call "
                                          "of length %zu, input at %zu bytes past a 32-byte boundary%s, result at %zu; chunk "
                                          "seed 0x%llx, element %zu",
                                          static_cast<unsigned long long>(toBits(inputs[at])), static_cast<unsigned long long>(got),
                                          static_cast<unsigned long long>(wanted), inBlock ? "in a block" : "one at a time", i,
                                          segment.length, std::size_t(uintptr_t(in) % 32), segment.inPlace ? " (in place)" : "",
                                          std::size_t(uintptr_t(out) % 32), static_cast<unsigned long long>(seed), at));
                        return;
                    }
                }
            }
            if (std::memcmp(x, inputs.data(), bytes) != 0)
                tally.fail(format("the input array was written; chunk seed 0x%llx", static_cast<unsigned long long>(seed)));
            if (!untouchedAround(result, result + bytes, 64))
                tally.fail(format("bytes beside the results were written; chunk seed 0x%llx", static_cast<unsigned long long>(seed)));
        }
    };

    std::size_t chunks_;
    std::vector<std::vector<Implementation>> implementations_ = std::vector<std::vector<Implementation>>(functionCount);
    std::vector<std::unique_ptr<Tally>> models_ = std::vector<std::unique_ptr<Tally>>(functionCount);
    Findings findings_;
};

} // namespace

bool sweepMath(uint64_t inputsPerImplementation, unsigned workers)
{
    MathSweep sweep(inputsPerImplementation);
    announce("math", format("every implementation on %zu inputs (%zu chunks of %zu)", sweep.chunks() * chunk, sweep.chunks(), chunk),
             workers, sweep.findings());
    const double seconds = runUnits(sweep.units(), workers, sweep);
    for (const Tally* models : sweep.modelTallies())
        std::printf("  %-58s %12llu model results %8.2f s\n", models->name().c_str(),
                    static_cast<unsigned long long>(models->count()), models->seconds());
    return report("math", sweep.tallies(), "inputs", seconds, workers, sweep.findings());
}

} // namespace zevra::sweeps
