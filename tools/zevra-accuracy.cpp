// SPDX-License-Identifier: BSD-3-Clause
// zevra-accuracy: the error in ulps of every implementation of every Math function that runs on
// this machine (Bulldozer kernels as their FMA3 twins), against MPFR, on the ranges and inputs of
// the accuracy test (math/functions.h, measure/accuracy.h): a Markdown table of the largest and
// the mean error per implementation and range, a second one of the largest error on the worst
// arguments that tools/zevra-accuracy-search found (measure/worst_inputs.h), and a PNG plot of
// the error over x.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "measure/accuracy.h"
#include "tools/machine.h"
#include "tools/markdown.h"
#include "tools/plot.h"
#include "zevra.h"

namespace {
using namespace zevra::measure;
using namespace zevra::measure::accuracy;
using zevra::plot::Canvas;

// Goes to stdout with status 0 for --help and to stderr with status 2 for bad arguments. The
// 100000 here is plain text, while the table and the plot print inputsPerRange, so a change of
// that constant needs an edit here too.
const char usage[] =
    "Usage: zevra-accuracy [--table FILE] [--plot FILE] [--document FILE]\n"
    "\n"
    "Measures the error in ulps of every implementation of the Math functions that runs on this\n"
    "machine (the Bulldozer kernels as their FMA3 twins) against MPFR, on 100000 reproducible\n"
    "random inputs per range, and writes the largest and the mean error per implementation and\n"
    "range as a Markdown table; then, in a second table, the largest error per implementation and\n"
    "range on the worst arguments that zevra-accuracy-search found (measure/worst_inputs.h).\n"
    "\n"
    "  --table FILE     write both tables to FILE (default: standard output, unless --document\n"
    "                   is given)\n"
    "  --plot FILE      write a PNG plot of the error over x, one panel per function and range\n"
    "  --document FILE  replace the tables in FILE (docs/accuracy.md), between the lines\n"
    "                   <!-- zevra-accuracy table --> and <!-- end of zevra-accuracy table -->,\n"
    "                   and <!-- zevra-accuracy worst arguments --> and\n"
    "                   <!-- end of zevra-accuracy worst arguments -->\n"
    "  --help           this text\n";

// The markers that main hands to updateSection, one pair per table. They are repeated in the usage
// text and have to agree with the lines in the document.
const char tableStart[] = "<!-- zevra-accuracy table -->";
const char tableEnd[] = "<!-- end of zevra-accuracy table -->";
const char worstStart[] = "<!-- zevra-accuracy worst arguments -->";
const char worstEnd[] = "<!-- end of zevra-accuracy worst arguments -->";

// One implementation on one range. main lets measure() fill errors through a pointer, and
// drawPanel() reads errors[i] as the error at xs[i] of the enclosing RangeResults, so the two
// vectors must keep the same order.
struct Result {
    std::string implementation;
    Measurement measurement;
    std::vector<double> errors; // per input, NaN for the special ones
};

struct RangeResults {
    // Points into the ranges table and is not owned.
    const Range* range;
    std::vector<double> xs;
    std::vector<Result> results;
};

// The buffer cuts a result after 127 characters. The longest pattern in use, the heading of the
// plot, takes 122 with a six-digit input count. The values pass through C varargs unconverted, so
// a long double needs the L modifier.
std::string format(const char* pattern, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string ulps(long double value)
{
    if (std::isinf(value))
        return "inf";
    // Three decimals below 1000, scientific above, to keep the columns narrow: 0.5 gives 0.500 and
    // 12345 gives 1.23e+04.
    return value < 1000 ? format("%.3Lf", value) : format("%.2Le", value);
}

// A pipe would end the cell.
std::string markdownCell(const std::string& text)
{
    std::string cell;
    // Both branches are built as std::string because the conditional needs one common type.
    for (const char c : text)
        cell += c == '|' ? std::string("\\|") : std::string(1, c);
    return cell;
}


// Implementation names in the order of their first appearance, which is their column and colour.
std::vector<std::string> implementationNames(const std::vector<RangeResults>& all)
{
    std::vector<std::string> names;
    for (const RangeResults& range : all)
        for (const Result& result : range.results)
            if (std::find(names.begin(), names.end(), result.implementation) == names.end())
                names.push_back(result.implementation);
    return names;
}

// Formats what main has already measured. The columns come from all ranges together, so a range
// that lacks an implementation still gets a cell for it.
std::string table(const std::vector<RangeResults>& all)
{
    const std::vector<std::string> names = implementationNames(all);
    std::ostringstream out;
    out << "Largest / mean error in ulps against MPFR, " << inputsPerRange << " random inputs per range (fixed seeds), on "
        << zevra::machine::line() << ". \"special\" counts the inputs whose result is a special value (+inf, +0, -inf or NaN), "
        << "which are checked to be that value instead of measured.";
    // A bound of 0 means that none is asserted. It prints as "-" in the rows, and this sentence
    // explains the mark only when some row has it.
    if (std::any_of(all.begin(), all.end(), [](const RangeResults& range) { return range.range->bound == 0; }))
        out << " Bounds marked \"-\" are not asserted: the errors are measured there, beyond the range the algorithm is "
            << "accurate in.";
    out << "\n\n";
    out << "| function | inputs | bound | special |";
    for (const std::string& name : names)
        out << " " << markdownCell(name) << " |";
    out << "\n|---|---|---|---|";
    for (std::size_t i = 0; i < names.size(); ++i)
        out << "---|";
    out << "\n";
    for (const RangeResults& range : all) {
        const MathExport& function = exportOf(range.range->function);
        // All implementations of a range were given the same inputs, so the special count of the
        // first one stands for the row. With no runnable implementation there is no first one, and
        // 0 is printed.
        out << "| " << function.name << " | " << markdownCell(range.range->label) << " | "
            << (range.range->bound ? format("%g", range.range->bound) : "-") << " | "
            << (range.results.empty() ? 0 : range.results.front().measurement.special) << " |";
        for (const std::string& name : names) {
            // Looked up by name and not by position, since a range holds only the implementations
            // of its own function. A missing one leaves an empty cell, which keeps the later cells
            // under their headings.
            const auto result = std::find_if(range.results.begin(), range.results.end(),
                                             [&](const Result& r) { return r.implementation == name; });
            if (result == range.results.end())
                out << " |";
            else
                out << " " << ulps(result->measurement.maxUlps) << " / " << ulps(result->measurement.meanUlps()) << " |";
        }
        out << "\n";
    }
    // An implementation without a function pointer has no results above, so it is listed here with
    // its reason.
    for (const MathExport& function : mathExports)
        for (const MathImplementation& implementation : implementationsOf(function))
            if (!implementation.function)
                out << "\nNot measured here: " << function.name << ", " << implementation.name << " ("
                    << implementation.whyNot << ").\n";
    return out.str();
}

// The second table: per range, the largest error of each implementation on the worst arguments
// of that range that the search found, and the argument with the largest error of all.
std::string worstTable()
{
    // Collected for all ranges before anything is printed, because the heading needs the total
    // number of arguments and the full list of names first.
    struct Row {
        const Range* range;
        std::vector<std::pair<std::string, long double>> largest; // per implementation
        double worst = 0;
        // Starts below any real error, so that an implementation with an error of exactly 0 still
        // becomes the worst one.
        long double worstUlps = -1;
        std::string worstImplementation;
    };
    std::vector<Row> rows;
    std::vector<std::string> names;
    std::size_t arguments = 0;
    for (const Range& range : ranges) {
        Row row{&range, {}, 0, -1, ""};
        std::vector<double> xs;
        // An argument belongs to a range only if both the function and the text of the label
        // agree. After a change of a label in ranges, the arguments stored under the old one match
        // no range and drop out of the table and its count.
        for (const WorstInput& worst : worstInputs)
            if (worst.function == range.function && std::string(worst.range) == range.label)
                xs.push_back(worst.x);
        arguments += xs.size();
        // The reference values are computed once per range and shared by all its implementations.
        const std::vector<Input> inputs = exactValues(range.function, xs);
        for (const MathImplementation& implementation : runnableImplementationsOf(exportOf(range.function))) {
            const Measurement m = measure(inputs, implementation.function);
            row.largest.push_back({implementation.name, m.maxUlps});
            if (std::find(names.begin(), names.end(), implementation.name) == names.end())
                names.push_back(implementation.name);
            // Without a measured input maxUlps says nothing, so such a result cannot become the
            // worst. The comparison is strict: on equal errors the implementation listed first
            // keeps the place.
            if (m.measured && m.maxUlps > row.worstUlps) {
                row.worstUlps = m.maxUlps;
                row.worst = m.worst;
                row.worstImplementation = implementation.name;
            }
        }
        rows.push_back(std::move(row));
    }
    std::ostringstream out;
    out << "Largest error in ulps against MPFR on the " << arguments << " worst arguments that `zevra-accuracy-search` "
        << "found (`measure/worst_inputs.h`), per range, on " << zevra::machine::line() << ", and the argument with the "
        << "largest error of all.\n\n";
    out << "| function | inputs | bound | worst argument | error | in |";
    for (const std::string& name : names)
        out << " " << markdownCell(name) << " |";
    out << "\n|---|---|---|---|---|---|";
    for (std::size_t i = 0; i < names.size(); ++i)
        out << "---|";
    out << "\n";
    for (const Row& row : rows) {
        // 17 significant digits identify a double exactly, so the printed argument can be pasted
        // back to reproduce the error.
        out << "| " << exportOf(row.range->function).name << " | " << markdownCell(row.range->label) << " | "
            << (row.range->bound ? format("%g", row.range->bound) : "-") << " | " << format("%.17g", row.worst) << " | "
            << ulps(row.worstUlps) << " | " << markdownCell(row.worstImplementation) << " |";
        for (const std::string& name : names) {
            const auto found = std::find_if(row.largest.begin(), row.largest.end(), [&](const auto& p) { return p.first == name; });
            out << " " << (found == row.largest.end() ? std::string() : ulps(found->second)) << " |";
        }
        out << "\n";
    }
    return out.str();
}

// The plot: one panel per range, a row per function; in each, a dot per input and implementation
// (in their light colours, later implementations over earlier ones) and, per pixel column, the
// largest error of each implementation as a line in its full colour.
namespace colours {
// Indices into palette(), whose first five entries must stay in this order. firstImplementation is
// 5, where the pairs of implementation colours begin.
enum : uint8_t { background, ink, grid, axis, bound, firstImplementation };
}

const zevra::plot::Colour strong[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {148, 103, 189},
                                      {140, 86, 75},  {227, 119, 194}, {188, 189, 34}, {23, 190, 207}};

// Each implementation owns two neighbouring entries, strong and then light: number 0 has 5 and 6,
// number 1 has 7 and 8. The 8 is the length of strong; a ninth implementation starts again at 5.
uint8_t strongColour(std::size_t implementation) { return uint8_t(colours::firstImplementation + 2 * (implementation % 8)); }
uint8_t lightColour(std::size_t implementation) { return uint8_t(strongColour(implementation) + 1); }

std::vector<zevra::plot::Colour> palette()
{
    // White, black and three more in the order of the enum in colours. The eight pairs that follow
    // make 21 entries.
    std::vector<zevra::plot::Colour> entries = {{255, 255, 255}, {0, 0, 0}, {228, 228, 228}, {110, 110, 110}, {200, 0, 0}};
    for (const auto& colour : strong) {
        entries.push_back(colour);
        // Moves a channel two thirds of the way to white, in integers: 31 becomes 31 + 224 * 2 / 3
        // = 180, and 255 stays 255.
        const auto light = [](uint8_t c) { return uint8_t(c + (255 - c) * 2 / 3); };
        entries.push_back({light(colour.red), light(colour.green), light(colour.blue)});
    }
    return entries;
}

// Where a value lands on an axis of a panel, 0 to 1.
struct Scale {
    bool logarithmic;
    double low, high; // logarithmic: of log10 of the value
    // Not limited to 0 to 1 here; row and column in drawPanel() clamp the result. With low -2 and
    // high 3 on a logarithmic axis, 10 lands at (1 + 2) / 5 = 0.6.
    double position(double value) const
    {
        // Raising the value to the low end first keeps log10 away from zero, so an error of 0 sits
        // on the axis.
        if (logarithmic)
            value = std::log10(std::max(value, std::pow(10.0, low)));
        return (value - low) / (high - low);
    }
};

struct Tick {
    // In the units of the data even on a logarithmic axis; Scale::position takes the logarithm.
    double value;
    std::string label;
};

// Returns the scale and appends its ticks. Infinite errors are left out of the choice, as one
// would leave no finite top; they are drawn at the upper edge instead.
Scale errorScale(const RangeResults& range, std::vector<Tick>& ticks)
{
    long double largest = 0;
    for (const Result& result : range.results)
        if (std::isfinite(result.measurement.maxUlps))
            largest = std::max(largest, result.measurement.maxUlps);
    // The bound takes part, so its line stays inside the panel even when all errors are far below
    // it.
    const double roof = std::max<double>(range.range->bound, double(largest));
    if (roof <= 5) {
        const double step = roof <= 2 ? 0.25 : 0.5;
        // Leaves a tenth of headroom and rounds up to a whole step: a roof of 0.8 gives 0.88 /
        // 0.25 = 3.52, so 4 steps and a top of 1.
        const double top = std::ceil(roof * 1.1 / step) * step;
        for (double value = 0; value <= top + step / 2; value += step)
            ticks.push_back({value, format("%g", value)});
        return {false, 0, top};
    }
    const double top = std::ceil(std::log10(roof));
    // The axis starts at 0.01 ulp; smaller errors are drawn on the axis line.
    const double bottom = -2;
    // Whole decades between ticks, chosen for at most seven ticks. A roof of 1500 has its top at 4
    // and a tick per decade; a roof of 1e12 has one every ceil(14 / 6) = 3 decades.
    const int every = int(std::ceil((top - bottom) / 6));
    for (double decade = bottom; decade <= top; decade += every)
        ticks.push_back({std::pow(10.0, decade), format("1e%+d", int(decade))});
    return {true, bottom, top};
}

// 1, 2 or 5 times a power of ten, the smallest at least span / count.
double niceStep(double span, int count)
{
    // rough lies between decade and 10 * decade, so one of the multiples or the final 10 fits. A
    // span of 20 in 4 parts gives 5; a span of 30 gives rough 7.5 and a step of 10.
    const double rough = span / count, decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * decade >= rough)
            return multiple * decade;
    return 10 * decade;
}

// Short enough for the axis: 4e5 rather than 400000.
std::string shortNumber(double value)
{
    if (value == 0 || (std::fabs(value) >= 1e-3 && std::fabs(value) < 1e4))
        return format("%g", value);
    // The small addition keeps a power of ten from dropping to the exponent below when its log10
    // comes out just under the whole number. For -250000 the exponent is 5 and the label -2.5e5.
    const int exponent = int(std::floor(std::log10(std::fabs(value)) + 1e-9));
    return format("%ge%d", value / std::pow(10.0, exponent), exponent);
}

Scale inputScale(const Range& range, std::vector<Tick>& ticks)
{
    // These two kinds of draw get a linear axis, which can cross zero. The others get a
    // logarithmic axis over |x|, so their low and high must be positive.
    if (range.draw == Draw::uniform || range.draw == Draw::nearHalfPeriods) {
        const double step = niceStep(range.high - range.low, 4);
        // Starts at the first multiple of step inside the range: -10 to 10 gives a step of 5 and
        // ticks at -10, -5, 0, 5 and 10. Repeated addition can leave a tiny remainder where zero
        // is meant, so a value within half a step of zero is labelled 0.
        for (double value = std::ceil(range.low / step) * step; value <= range.high; value += step)
            ticks.push_back({value, shortNumber(std::fabs(value) < step / 2 ? 0.0 : value)});
        return {false, range.low, range.high};
    }
    const double low = std::log10(range.low), high = std::log10(range.high);
    // At least one decade, which makes each step a whole number of decades and the int() in the
    // label exact. From 1e-5 to 1e5 the step is 5, with ticks at 1e-5, 1 and 1e5.
    const double every = std::max(1.0, niceStep(high - low, 4));
    for (double decade = std::ceil(low / every) * every; decade <= high; decade += every)
        ticks.push_back({std::pow(10.0, decade), decade == 0 ? "1" : format("1e%d", int(decade))});
    return {true, low, high};
}

// Later drawing covers earlier: grid, dots, envelope lines, bound, then the two axes. names must
// be the list the legend uses, since a position in it selects the colour.
void drawPanel(Canvas& canvas, int left, int top, int width, int height, const RangeResults& range,
               const std::vector<std::string>& names)
{
    constexpr int marginLeft = 84, marginRight = 16, marginTop = 34, marginBottom = 50;
    const int x0 = left + marginLeft, x1 = left + width - marginRight;
    const int y0 = top + marginTop, y1 = top + height - marginBottom; // y1 is the axis, at the bottom
    const Range& r = *range.range;

    canvas.text(left + marginLeft, top + 8, std::string(exportOf(r.function).name) + ", " + r.label, colours::ink);

    std::vector<Tick> yTicks, xTicks;
    const Scale y = errorScale(range, yTicks), x = inputScale(r, xTicks);
    // Pixel rows grow downwards, so an error of 0 is at y1 and the top of the scale at y0. An
    // error that is not finite goes to the top edge, as does one above the scale.
    const auto row = [&](double error) {
        const double p = std::isfinite(error) ? std::clamp(y.position(error), 0.0, 1.0) : 1.0;
        return y1 - int(std::lround(p * (y1 - y0)));
    };
    // On a logarithmic axis x and -x share a column. The clamp keeps the result within x0 to x1,
    // which the envelope index below relies on.
    const auto column = [&](double input) {
        const double value = x.logarithmic ? std::fabs(input) : input;
        return x0 + int(std::lround(std::clamp(x.position(value), 0.0, 1.0) * (x1 - x0)));
    };

    for (const Tick& tick : yTicks) {
        const int at = row(tick.value);
        canvas.horizontal(x0, x1, at, colours::grid);
        canvas.text(x0 - 8 - Canvas::textWidth(tick.label), at - 7, tick.label, colours::axis);
    }
    for (const Tick& tick : xTicks) {
        const int at = column(tick.value);
        canvas.vertical(at, y1, y1 + 5, colours::axis);
        const int labelWidth = Canvas::textWidth(tick.label);
        // Centred under its tick, but shifted where needed so that the labels at the ends stay
        // within the panel.
        canvas.text(std::clamp(at - labelWidth / 2, left, left + width - labelWidth), y1 + 10, tick.label, colours::axis);
    }
    canvas.text(x1 - Canvas::textWidth(x.logarithmic ? "|x|" : "x"), y1 + 30, x.logarithmic ? "|x|" : "x", colours::axis);
    canvas.text(left + 4, top + 8, "ulp", colours::axis);

    // Both ends count: a panel 440 wide has 440 - 84 - 16 = 340 between x0 and x1, hence 341
    // columns.
    const std::size_t columns = std::size_t(x1 - x0 + 1);
    std::vector<std::vector<int>> envelopes;
    for (const Result& result : range.results) {
        // The index among all names and not among the results of this range, so an implementation
        // has the same colour in every panel.
        const std::size_t colour = std::size_t(std::find(names.begin(), names.end(), result.implementation) - names.begin());
        std::vector<int> envelope(columns, -1); // the highest row of the column, or -1
        for (std::size_t i = 0; i < range.xs.size(); ++i) {
            // Special results have no error to draw.
            if (std::isnan(result.errors[i]))
                continue;
            const int cx = column(range.xs[i]), cy = row(result.errors[i]);
            canvas.set(cx, cy, lightColour(colour));
            int& highest = envelope[std::size_t(cx - x0)];
            // A smaller row is higher on the image and so a larger error.
            if (highest < 0 || cy < highest)
                highest = cy;
        }
        envelopes.push_back(std::move(envelope));
    }
    // A second pass, so that the lines of all implementations lie over the dots of all of them.
    for (std::size_t k = 0; k < range.results.size(); ++k) {
        const std::size_t colour =
            std::size_t(std::find(names.begin(), names.end(), range.results[k].implementation) - names.begin());
        const std::vector<int>& envelope = envelopes[k];
        for (std::size_t c = 0; c < columns; ++c) {
            if (envelope[c] < 0)
                continue;
            // Joins the line to the height of the column before it, upwards or downwards. After a
            // column without inputs it starts afresh with a single pixel, so gaps stay open.
            const int from = c > 0 && envelope[c - 1] >= 0 ? envelope[c - 1] : envelope[c];
            canvas.vertical(x0 + int(c), from, envelope[c], strongColour(colour));
        }
    }
    if (r.bound) {
        const int at = row(r.bound);
        canvas.horizontal(x0, x1, at, colours::bound, 6);
        canvas.text(x1 - Canvas::textWidth("bound"), at - 18, "bound", colours::bound);
    } else {
        canvas.text(x0 + 8, y0 + 4, "no bound asserted", colours::bound);
    }
    canvas.vertical(x0, y0, y1, colours::ink);
    canvas.horizontal(x0, x1, y1, colours::ink);
}

// A row of panels per function, in the order the ranges first name them.
std::vector<uint8_t> plot(const std::vector<RangeResults>& all)
{
    const std::vector<std::string> names = implementationNames(all);
    std::vector<Function> functions;
    for (const RangeResults& range : all)
        if (std::find(functions.begin(), functions.end(), range.range->function) == functions.end())
            functions.push_back(range.range->function);
    // Each function was entered in the list just above, so the search finds it and the result is a
    // valid row.
    const auto rowOf = [&](Function function) {
        return int(std::find(functions.begin(), functions.end(), function) - functions.begin());
    };
    constexpr int panelWidth = 440, panelHeight = 300, header = 96;
    const int rows = int(functions.size());
    // Used twice: first as the number of panels per function, whose maximum sets the width of the
    // image, then, after the reset below, as the next free column of each row.
    std::vector<int> used(functions.size(), 0);
    for (const RangeResults& range : all)
        ++used[std::size_t(rowOf(range.range->function))];
    // max_element on an empty vector returns end, which must not be dereferenced.
    const int columns = used.empty() ? 0 : *std::max_element(used.begin(), used.end());
    Canvas canvas(panelWidth * columns + 20, header + panelHeight * rows + 10, palette());
    canvas.text(20, 12,
                format("Error in ulps against MPFR, %zu random inputs per range: a dot per input, a line for the largest "
                       "error per pixel column",
                       inputsPerRange),
                colours::ink);
    int legendX = 20;
    for (std::size_t i = 0; i < names.size(); ++i) {
        canvas.fill(legendX, 44, legendX + 24, 56, strongColour(i));
        canvas.text(legendX + 32, 44, names[i], colours::ink);
        // 32 for the swatch and its gap, the width of the name, and 36 before the next entry.
        legendX += 32 + Canvas::textWidth(names[i]) + 36;
    }
    canvas.text(20, 70, "Implementations that give the same results draw the same dots and lines: the last one listed shows.",
                colours::axis);
    std::fill(used.begin(), used.end(), 0);
    for (const RangeResults& range : all) {
        const int f = rowOf(range.range->function);
        // The increment after use gives the panels of a function the columns 0, 1, 2 in the order
        // of the ranges, whether or not they are neighbours in the table.
        drawPanel(canvas, 10 + used[std::size_t(f)]++ * panelWidth, header + f * panelHeight, panelWidth, panelHeight, range, names);
    }
    return canvas.png();
}

} // namespace

// Returns 0 on success, 1 if an output could not be written and 2 for bad arguments. A wrong
// special result is reported on stderr but does not change the status.
int main(int argc, char** argv)
{
    std::string tablePath, plotPath, documentPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Points at the variable the option fills; null marks an option that takes no value or is
        // unknown.
        std::string* value = option == "--table"      ? &tablePath
                             : option == "--plot"     ? &plotPath
                             : option == "--document" ? &documentPath
                                                      : nullptr;
        // Must come before the check below, which would reject --help for having no variable.
        if (option == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (!value || i + 1 == argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        *value = argv[++i];
    }
    // Reached only once the arguments are valid, so --help and usage errors return without setting
    // up the library.
    zevLibrary_Init();

    std::vector<RangeResults> all;
    for (const Range& range : ranges) {
        RangeResults results{&range, drawInputs(range), {}};
        // One set of reference values per range, so the implementations are compared on identical
        // inputs.
        const std::vector<Input> inputs = exactValues(range.function, results.xs);
        for (const MathImplementation& implementation : runnableImplementationsOf(exportOf(range.function))) {
            Result result{implementation.name, {}, {}};
            // The third argument asks for the error of each input as well, which the plot needs;
            // worstTable() does without it.
            result.measurement = measure(inputs, implementation.function, &result.errors);
            if (result.measurement.wrongSpecial)
                std::fprintf(stderr, "zevra-accuracy: %s, %s on %s: %zu special results are wrong\n",
                             exportOf(range.function).name, implementation.name.c_str(), range.label,
                             result.measurement.wrongSpecial);
            results.results.push_back(std::move(result));
        }
        all.push_back(std::move(results));
    }

    // Both tables are built on every run, even if only a plot is asked for, since without --table
    // and --document they go to stdout.
    const std::string text = table(all), worst = worstTable();
    bool written = true;
    if (!tablePath.empty())
        written &= zevra::markdown::writeFile("zevra-accuracy", tablePath, text + "\n" + worst);
    else if (documentPath.empty())
        std::fputs((text + "\n" + worst).c_str(), stdout);
    if (!documentPath.empty()) {
        // &= evaluates its right side even after a failure, so one output that cannot be written
        // does not stop the others; the status still becomes 1.
        written &= zevra::markdown::updateSection("zevra-accuracy", documentPath, tableStart, tableEnd, text);
        written &= zevra::markdown::updateSection("zevra-accuracy", documentPath, worstStart, worstEnd, worst);
    }
    if (!plotPath.empty()) {
        const std::vector<uint8_t> png = plot(all);
        // Built from the iterator range, which keeps the zero bytes of the PNG.
        written &= zevra::markdown::writeFile("zevra-accuracy", plotPath, std::string(png.begin(), png.end()));
    }
    return written ? 0 : 1;
}
