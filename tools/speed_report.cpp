// SPDX-License-Identifier: BSD-3-Clause
#include "tools/speed_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "tools/markdown.h"
#include "tools/plot.h"

namespace zevra::speed {
namespace {

using plot::Canvas;

// Stands for a length without a measurement. Being a NaN it compares unequal even to itself, so
// the code tests for it with std::isnan, and it must be kept out of sums, sorting and the axis
// calculation.
constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

// The values pass through C varargs, so their types have to match the pattern. Text beyond 511
// characters is cut off.
std::string format(const char* pattern, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Keeps empty fields, including a last one: getline reports nothing after a final separator, so
// "a\t" needs the extra step to give "a" and "". Empty text gives no fields.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!text.empty() && text.back() == separator)
        fields.emplace_back();
    return fields;
}

// Takes a copy because it sorts. An even count averages the middle two: {1, 2, 4, 8} gives 3. An
// empty list gives notMeasured, and the values themselves must not be NaN, which has no place in
// the sort order.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0)
        return notMeasured;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- The table

std::string ratioCell(const Comparison& comparison, std::size_t size)
{
    if (size >= comparison.ratio.size() || std::isnan(comparison.ratio[size]))
        return "-";
    const double ratio = comparison.ratio[size];
    std::string cell = format("%.2f", ratio);
    // Half the range as a percentage of the median: lowest 1.9, highest 2.1 and ratio 2 give 50 *
    // 0.2 / 2, printed as ±5%. It is left out when the processes agree or there was just one.
    if (comparison.highest[size] > comparison.lowest[size])
        cell += format(" ±%.0f%%", 50 * (comparison.highest[size] - comparison.lowest[size]) / ratio);
    if (comparison.exports > 1)
        cell += format(" [%.2f-%.2f]", comparison.exportLowest[size], comparison.exportHighest[size]);
    return cell;
}

// Indexed by the historical flag: false picks the first title, true the second, so their order
// matters.
const char* const sectionTitles[] = {
    "The rows that processors of today run: the portable code, in AVX-512 and AVX2 lanes and for any x86-64",
    "The kernels tuned for processors of 2008-2013 (Nehalem, Sandy Bridge, Bulldozer, Bonnell), where this machine runs them",
};

// ---- The chart

// The chart's geometry, in pixels; text is drawn at scale 2, 12 x 14 pixels a character.
namespace layout {
constexpr int margin = 16, indent = 16, columnGap = 16, textLine = 22;
constexpr int sectionHeading = 34, familyHeading = 30, pairingHeading = 22, line = 20;
// The tick width is odd, so a tick reaches two pixels to either side of its position and is
// centred on it.
constexpr int plotWidth = 480, narrowestPlot = 320, tickWidth = 5;
} // namespace layout

const plot::Colour sizeColours[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {148, 103, 189}, {140, 86, 75}};

// Pixels store positions in this list, so the order must agree with the indices in colours. The
// colours of the lengths follow the fixed entries, where sizeColour looks for them from
// colours::firstSize on.
std::vector<plot::Colour> palette()
{
    std::vector<plot::Colour> entries = {{255, 255, 255}, {0, 0, 0},       {222, 222, 222}, {100, 100, 100},
                                         {0, 0, 0},       {240, 240, 240}, {170, 170, 170}};
    entries.insert(entries.end(), std::begin(sizeColours), std::end(sizeColours));
    return entries;
}

// The colours repeat after the fifth length, so a sixth looks like the first and is told apart by
// its tick height.
uint8_t sizeColour(std::size_t size) { return uint8_t(colours::firstSize + size % std::size(sizeColours)); }

// The ticks of the lengths, nested: the shortest array's the tallest, so that equal ratios stay
// visible one inside the other.
int tickHeight(std::size_t size, std::size_t sizes) { return 5 + 3 * int(sizes - 1 - size); }

// A row that stands for several exports gives their number, so that its mean is not taken for one
// function's result.
std::string groupLabel(const Comparison& comparison)
{
    return comparison.exports > 1 ? comparison.function + format(" (%d exports)", comparison.exports) : comparison.function;
}

// What the chart draws, top to bottom. It shows each of zevra's contenders against its first
// peer (the first match of its contest: libmvec's functions of the same width for the Math rows,
// the plain loop, OpenBLAS); the table has the others. Today's rows come per family and pairing
// of zevra's row with its peer, a line per function; the kernels for older processors a line per
// pairing, the geometric mean over its functions.
struct Item {
    enum Kind { section, family, pairing, line } kind;
    bool historical;
    std::string text, peer; // a line's labels: the function, or zevra's row and its peer
    // One ratio per length, in the order of report.sizes, with NaN where nothing was measured.
    // Headings leave it empty.
    std::vector<double> ratio;
};

// Flattens the report into the list of rows that layoutOf measures and chart draws. It first picks
// the comparisons to show, then walks them by section, family and pairing, each in order of first
// appearance, so the order of report.comparisons decides both the layout and which peer is shown.
std::vector<Item> itemsOf(const Report& report)
{
    // Pointers into the report, used only within this function.
    std::vector<const Comparison*> charted;
    for (const Comparison& comparison : report.comparisons)
        if (std::none_of(charted.begin(), charted.end(), [&](const Comparison* c) {
                // The peer is deliberately not compared: a second peer for the same function and
                // row of zevra's counts as already present and is skipped.
                return c->family == comparison.family && c->function == comparison.function && c->ours == comparison.ours;
            }))
            charted.push_back(&comparison);
    std::vector<Item> items;
    for (const bool historical : {false, true}) {
        std::vector<std::string> families;
        for (const Comparison* comparison : charted)
            if (comparison->current != historical && std::find(families.begin(), families.end(), comparison->family) == families.end())
                families.push_back(comparison->family);
        if (!families.empty())
            items.push_back({Item::section, historical, historical ? "Kernels tuned for processors of 2008-2013" : "Rows that processors of today run", "", {}});
        for (const std::string& family : families) {
            items.push_back({Item::family, historical, family, "", {}});
            // The distinct pairs of zevra's row and peer within this family and section; each
            // becomes a panel, or a single line for the older kernels.
            std::vector<std::pair<std::string, std::string>> pairings;
            for (const Comparison* comparison : charted)
                if (comparison->current != historical && comparison->family == family &&
                    std::find(pairings.begin(), pairings.end(), std::pair(comparison->ours, comparison->peer)) == pairings.end())
                    pairings.emplace_back(comparison->ours, comparison->peer);
            for (const auto& [ours, peer] : pairings) {
                if (!historical)
                    items.push_back({Item::pairing, historical, ours + " against " + peer, "", {}});
                // Sums of logarithms and their counts, per length, for a geometric mean. Ratios of
                // 2 and 0.5 then average to 1, where an arithmetic mean would give 1.25.
                std::vector<double> logSum(report.sizes.size(), 0.0), counted(report.sizes.size(), 0.0);
                for (const Comparison* comparison : charted) {
                    if (comparison->current == historical || comparison->family != family || comparison->ours != ours ||
                        comparison->peer != peer)
                        continue;
                    if (!historical)
                        items.push_back({Item::line, historical, groupLabel(*comparison), "", comparison->ratio});
                    for (std::size_t s = 0; s < comparison->ratio.size() && s < logSum.size(); ++s)
                        if (!std::isnan(comparison->ratio[s]))
                            logSum[s] += std::log(comparison->ratio[s]), counted[s] += 1;
                }
                // The functions were only accumulated above; here the pairing gets its single
                // line. A length that none of them measured stays notMeasured, which also avoids
                // dividing by zero.
                if (historical) {
                    std::vector<double> mean;
                    for (std::size_t s = 0; s < logSum.size(); ++s)
                        mean.push_back(counted[s] > 0 ? std::exp(logSum[s] / counted[s]) : notMeasured);
                    items.push_back({Item::line, historical, ours, peer, mean});
                }
            }
        }
    }
    return items;
}

// Used both to add up the chart's height and to step down while drawing. The two must agree, or
// the last rows would be clipped or leave a gap.
int itemHeight(const Item& item)
{
    switch (item.kind) {
    case Item::section: return layout::sectionHeading;
    case Item::family: return layout::familyHeading;
    case Item::pairing: return layout::pairingHeading;
    case Item::line: return layout::line;
    }
    return 0;
}

// Words wrapped into lines of at most width pixels.
std::vector<std::string> wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string current;
    for (const std::string& word : split(text, ' ')) {
        const std::string longer = current.empty() ? word : current + " " + word;
        // A break needs something on the current line, so a word wider than the limit gets a line
        // of its own and runs over instead of being split.
        if (!current.empty() && Canvas::textWidth(longer) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = longer;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// The positions on which drawing and the size queries agree. layoutOf fills it in; chart,
// chartSize and chartX read it.
struct Layout {
    int width, height;
    int labelX, peerX, plotLeft, plotRight;
    int low, high; // log2 of the axis's ends
    int labelStep; // the powers of two that carry a label
    std::vector<std::string> header;
    int legendY, itemsY;
    std::vector<Item> items;

    // Maps a ratio to a pixel column on a log2 axis. With low -1 and high 2, ratio 1 lies a third
    // of the way along, 160 pixels into a plot of 480. Ratios beyond the axis land on its ends.
    // NaN has to be filtered out by the caller, and high must exceed low.
    int x(double ratio) const
    {
        const double at = std::clamp((std::log2(ratio) - low) / (high - low), 0.0, 1.0);
        return plotLeft + int(std::lround(at * (plotRight - plotLeft)));
    }
};

// The steps depend on each other: text widths fix the columns, the columns and the axis range fix
// the plot and the chart's width, the width decides how the header wraps, and the number of header
// lines fixes the vertical positions.
Layout layoutOf(const Report& report)
{
    Layout chart{};
    chart.items = itemsOf(report);
    int labels = 0, ours = 0, peers = 0, headings = 0;
    // Starting from 0.5 and 2 keeps the axis at least from 1/2 to 2. The line at 1 is therefore
    // inside the plot, and high - low is at least 2 where it serves as a divisor.
    double smallest = 0.5, largest = 2;
    for (const Item& item : chart.items) {
        if (item.kind == Item::line && item.historical)
            ours = std::max(ours, Canvas::textWidth(item.text)), peers = std::max(peers, Canvas::textWidth(item.peer));
        else if (item.kind == Item::line)
            labels = std::max(labels, Canvas::textWidth(item.text));
        else
            headings = std::max(headings, Canvas::textWidth(item.text));
        // The comparison is false for NaN, so lengths without a measurement do not touch the
        // range.
        for (const double ratio : item.ratio)
            if (ratio > 0)
                smallest = std::min(smallest, ratio), largest = std::max(largest, ratio);
    }
    // The ends are rounded outwards to whole powers of two: 0.3 gives -2 and 5 gives 3. They stop
    // at 1/256 and 256, so that one extreme ratio cannot squeeze the rest together; x() pins such
    // a ratio to the edge.
    chart.low = std::max(-8, int(std::floor(std::log2(smallest))));
    chart.high = std::min(8, int(std::ceil(std::log2(largest))));
    chart.labelX = layout::margin + layout::indent;
    chart.peerX = chart.labelX + ours + layout::columnGap;
    // Both kinds of line share one plot, so it begins to the right of whichever needs more room:
    // the function names, or the two columns of row and peer.
    chart.plotLeft = std::max(chart.labelX + labels, chart.peerX + peers) + layout::columnGap;
    // The plot takes the room left up to its usual width. If long labels leave less than the
    // narrowest plot, the chart grows past chartMaximumWidth instead.
    const int plot = std::clamp(chartMaximumWidth - layout::margin - chart.plotLeft, layout::narrowestPlot, layout::plotWidth);
    chart.plotRight = chart.plotLeft + plot;
    chart.width = std::max(chart.plotRight + layout::margin, layout::margin * 2 + headings);
    // A label every so many powers of two, as many as fit apart.
    const int octave = plot / (chart.high - chart.low);
    chart.labelStep = 1;
    // With 480 pixels over 8 powers a step is 60 pixels, but "1/128" needs 60 plus 12 of space, so
    // every second power gets a label.
    while (chart.labelStep * octave < Canvas::textWidth("1/128") + 12)
        ++chart.labelStep;

    const int text = chart.width - 2 * layout::margin;
    for (const std::string& paragraph :
         {std::string("zevra against what a user would run instead: the peer's time over zevra's; right of 1, zevra is faster."),
          "Measured on " + report.machine + ".",
          format("A tick per length: the median over %d processes of each one's median of %d interleaved rounds, on one "
                 "logarithmic axis for every panel. Each row against its first peer; docs/speed.md has every peer and spread.",
                 report.processes, report.rounds)})
        for (const std::string& line : wrap(paragraph, text))
            chart.header.push_back(line);
    // From here on the positions follow from the number of wrapped header lines.
    chart.legendY = layout::margin + int(chart.header.size()) * layout::textLine + 4;
    chart.itemsY = chart.legendY + layout::textLine + 8;
    int height = chart.itemsY;
    for (const Item& item : chart.items)
        height += itemHeight(item);
    chart.height = height + layout::margin;
    return chart;
}

} // namespace

// Writes one tab-separated record that parseLine reads back: five names, the current flag as 1 or
// 0, then the ratios. Seventeen significant digits restore a double exactly. The names must not
// contain a tab, which would shift the fields after it.
std::string line(const Measured& measured)
{
    std::string text = measured.family + "\t" + measured.group + "\t" + measured.subject + "\t" + measured.ours + "\t" +
                       measured.peer + "\t" + (measured.current ? "1" : "0");
    for (const double ratio : measured.ratio)
        text += std::isnan(ratio) ? std::string("\t-") : format("\t%.17g", ratio);
    return text;
}

// Accepts a record as a whole or not at all: too few fields, a bad flag or one bad ratio gives
// nothing, so a caller can tell other output from measurements.
std::optional<Measured> parseLine(const std::string& text)
{
    const std::vector<std::string> fields = split(text, '\t');
    // Six fixed fields and at least one ratio.
    if (fields.size() < 7 || (fields[5] != "0" && fields[5] != "1"))
        return std::nullopt;
    Measured measured{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5] == "1", {}};
    for (std::size_t i = 6; i < fields.size(); ++i) {
        if (fields[i] == "-") {
            measured.ratio.push_back(notMeasured);
            continue;
        }
        char* end = nullptr;
        const double ratio = std::strtod(fields[i].c_str(), &end);
        // An empty field needs its own test, as strtod leaves end on the terminator there too.
        // Writing !(ratio > 0) rejects NaN along with zero and negative numbers, whose logarithm
        // combine could not use.
        if (fields[i].empty() || *end != 0 || !(ratio > 0))
            return std::nullopt;
        measured.ratio.push_back(ratio);
    }
    return measured;
}

// Merges the records of several processes into one comparison per family, function, row and peer.
// The first pass sorts the ratios into accumulators, the second reduces those to medians and
// ranges, and the last brings the rows of a function together.
std::vector<Comparison> combine(const std::vector<std::vector<Measured>>& processes)
{
    struct Row {
        Comparison comparison;
        std::vector<std::vector<double>> logSums, counts;           // [process][size]
        // Runs parallel to bySubject: a name's position here is the index of its ratios there.
        std::vector<std::string> subjects;
        std::vector<std::vector<std::vector<double>>> bySubject; // [subject][size]: over the processes
    };
    std::vector<Row> rows;
    // The longest record decides. Lengths that a shorter record lacks add nothing to the sums and
    // end up as notMeasured if no other record has them.
    std::size_t sizes = 0;
    for (const std::vector<Measured>& process : processes)
        for (const Measured& measured : process)
            sizes = std::max(sizes, measured.ratio.size());
    for (std::size_t p = 0; p < processes.size(); ++p)
        for (const Measured& measured : processes[p]) {
            // The current flag is not part of the key; a row keeps the flag of the first record
            // that opened it.
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
                const Comparison& c = r.comparison;
                return c.family == measured.family && c.function == measured.group && c.ours == measured.ours && c.peer == measured.peer;
            });
            if (row == rows.end()) {
                rows.push_back({{measured.family, measured.group, measured.ours, measured.peer, measured.current, 0, {}, {}, {}, {}, {}},
                                std::vector<std::vector<double>>(processes.size(), std::vector<double>(sizes, 0.0)),
                                std::vector<std::vector<double>>(processes.size(), std::vector<double>(sizes, 0.0)),
                                {},
                                {}});
                // push_back may have moved the rows, so the iterator is taken afresh; the same
                // goes for subject below.
                row = rows.end() - 1;
            }
            auto subject = std::find(row->subjects.begin(), row->subjects.end(), measured.subject);
            if (subject == row->subjects.end()) {
                row->subjects.push_back(measured.subject);
                row->bySubject.emplace_back(sizes);
                subject = row->subjects.end() - 1;
            }
            std::vector<std::vector<double>>& ofSubject = row->bySubject[std::size_t(subject - row->subjects.begin())];
            for (std::size_t s = 0; s < measured.ratio.size(); ++s)
                if (!std::isnan(measured.ratio[s])) {
                    // Summed per process, so that each process later yields a single mean however
                    // many exports it measured.
                    row->logSums[p][s] += std::log(measured.ratio[s]);
                    row->counts[p][s] += 1;
                    ofSubject[s].push_back(measured.ratio[s]);
                }
        }

    std::vector<Comparison> combined;
    for (Row& row : rows) {
        Comparison& comparison = row.comparison;
        comparison.exports = int(row.subjects.size());
        for (std::size_t s = 0; s < sizes; ++s) {
            // Per process, the geometric mean over the exports: ratios 2 and 8 give 4. The
            // reported ratio is the median of these means, and their extremes become lowest and
            // highest.
            std::vector<double> means;
            for (std::size_t p = 0; p < processes.size(); ++p)
                if (row.counts[p][s] > 0)
                    means.push_back(std::exp(row.logSums[p][s] / row.counts[p][s]));
            // Here the grouping is the other way round: per export, the median over the processes.
            // The extremes show how far single exports lie from the row's mean.
            std::vector<double> subjectMedians;
            for (const std::vector<std::vector<double>>& ofSubject : row.bySubject)
                if (!ofSubject[s].empty())
                    subjectMedians.push_back(median(ofSubject[s]));
            // One ratio feeds both the process's sum and its subject's list, so if means has an
            // entry, subjectMedians has one too and the minimum and maximum below exist.
            const bool measured = !means.empty();
            comparison.ratio.push_back(median(means));
            comparison.lowest.push_back(measured ? *std::min_element(means.begin(), means.end()) : notMeasured);
            comparison.highest.push_back(measured ? *std::max_element(means.begin(), means.end()) : notMeasured);
            comparison.exportLowest.push_back(measured ? *std::min_element(subjectMedians.begin(), subjectMedians.end()) : notMeasured);
            comparison.exportHighest.push_back(measured ? *std::max_element(subjectMedians.begin(), subjectMedians.end()) : notMeasured);
        }
        combined.push_back(std::move(comparison));
    }
    // Each function's rows together, though its processes measured them apart (the reductions,
    // a process per OpenBLAS core type).
    std::vector<std::string> families, functions;
    // Records the order of first appearance, which becomes the sort order. The family is part of a
    // function's key because two families may use the same function name.
    for (const Comparison& comparison : combined) {
        if (std::find(families.begin(), families.end(), comparison.family) == families.end())
            families.push_back(comparison.family);
        if (std::find(functions.begin(), functions.end(), comparison.family + "\t" + comparison.function) == functions.end())
            functions.push_back(comparison.family + "\t" + comparison.function);
    }
    const auto rank = [](const std::vector<std::string>& order, const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // The sort has to be stable: within a function the rows keep the order they were measured in,
    // and itemsOf takes the first peer it meets as the one to chart.
    std::stable_sort(combined.begin(), combined.end(), [&](const Comparison& a, const Comparison& b) {
        const auto familyA = rank(families, a.family), familyB = rank(families, b.family);
        if (familyA != familyB)
            return familyA < familyB;
        return rank(functions, a.family + "\t" + a.function) < rank(functions, b.family + "\t" + b.function);
    });
    return combined;
}

// Shortens exact multiples only: 1024 gives "1 K" and 1048576 gives "1 M", while 1536 stays as it
// is instead of being rounded.
std::string sizeLabel(long size)
{
    if (size >= (1 << 20) && size % (1 << 20) == 0)
        return format("%ld M", size >> 20);
    if (size >= (1 << 10) && size % (1 << 10) == 0)
        return format("%ld K", size >> 10);
    return format("%ld", size);
}

// Produces Markdown: an explanation, a table for each section that has rows, then the notes.
// Unlike the chart it lists every comparison of the report.
std::string table(const Report& report)
{
    std::ostringstream out;
    out << "Measured on " << report.machine << ". Each cell: the peer's time over zevra's (above 1, zevra is faster) for "
        << "calls of that many elements, the median over " << report.processes << " processes of each one's median of "
        << report.rounds << " rounds, every contender of a contest timed in turn with the others; ± half the range of the "
        << "processes' values. A row that stands for several exports (every Add, say) gives the geometric mean of their "
        << "ratios and, in brackets, the lowest and the highest export.\n";
    for (const bool historical : {false, true}) {
        const auto inSection = [&](const Comparison& comparison) { return comparison.current != historical; };
        // An empty section is left out together with its title and table head.
        if (std::none_of(report.comparisons.begin(), report.comparisons.end(), inSection))
            continue;
        out << "\n**" << sectionTitles[historical] << "**\n\n| family | function | zevra | against |";
        for (const long size : report.sizes)
            out << " " << sizeLabel(size) << " |";
        out << "\n|---|---|---|---|";
        for (std::size_t s = 0; s < report.sizes.size(); ++s)
            out << "---|";
        out << "\n";
        for (const Comparison& comparison : report.comparisons) {
            if (!inSection(comparison))
                continue;
            // The names go through markdown::cell because a pipe in one of them would split the
            // row into too many columns.
            out << "| " << markdown::cell(comparison.family) << " | " << markdown::cell(groupLabel(comparison)) << " | "
                << markdown::cell(comparison.ours) << " | " << markdown::cell(comparison.peer) << " |";
            for (std::size_t s = 0; s < report.sizes.size(); ++s)
                out << " " << ratioCell(comparison, s) << " |";
            out << "\n";
        }
    }
    // The notes are inserted unescaped, each as a paragraph of its own, so they may contain
    // Markdown.
    for (const std::string& note : report.notes)
        out << "\n" << note << "\n";
    return out.str();
}

// Computes the same layout as chart does, so the size is known without drawing or encoding the
// picture.
ChartSize chartSize(const Report& report)
{
    const Layout chart = layoutOf(report);
    return {chart.width, chart.height};
}

// The column at which chart marks this ratio. The layout is worked out anew on each call.
int chartX(const Report& report, double ratio) { return layoutOf(report).x(ratio); }

// Paints from top to bottom in the positions layoutOf computed, then encodes the canvas. Later
// pixels replace earlier ones, so within a row the order is background, text, grid, spread and
// finally the ticks.
std::vector<uint8_t> chart(const Report& report)
{
    const Layout chart = layoutOf(report);
    Canvas canvas(chart.width, chart.height, palette());
    const std::size_t sizes = report.sizes.size();

    int y = layout::margin;
    for (std::size_t i = 0; i < chart.header.size(); ++i, y += layout::textLine)
        canvas.text(layout::margin, y, chart.header[i], i == 0 ? colours::ink : colours::axis);
    int legendX = layout::margin;
    for (std::size_t s = 0; s < sizes; ++s) {
        const int height = tickHeight(s, sizes), middle = chart.legendY + Canvas::textHeight() / 2;
        // The legend's sample has the size and colour of the real tick. Starting at middle -
        // height / 2 and ending height - 1 further down gives exactly height rows for odd and even
        // heights alike.
        canvas.fill(legendX, middle - height / 2, legendX + layout::tickWidth - 1, middle - height / 2 + height - 1, sizeColour(s));
        const std::string label = sizeLabel(report.sizes[s]) + (s + 1 == sizes ? " elements" : "");
        canvas.text(legendX + layout::tickWidth + 6, chart.legendY, label, colours::ink);
        legendX += layout::tickWidth + 6 + Canvas::textWidth(label) + 24;
    }

    y = chart.itemsY;
    for (const Item& item : chart.items) {
        const int height = itemHeight(item);
        // Tints the full width of the row, and has to come before the row's own text and lines,
        // which it would otherwise cover.
        if (item.historical && item.kind != Item::section)
            canvas.fill(0, y, chart.width - 1, y + height - 1, colours::historical);
        switch (item.kind) {
        case Item::section:
            canvas.text(layout::margin, y + 10, item.text, colours::ink);
            canvas.horizontal(layout::margin, chart.width - layout::margin, y + height - 6, colours::ink);
            break;
        case Item::family:
            canvas.text(layout::margin, y + 10, item.text, colours::ink);
            // The axis's labels, the same in every family.
            for (int power = chart.low; power <= chart.high; ++power)
                if (power % chart.labelStep == 0) {
                    // Negative powers are written as fractions: -3 gives "1/8".
                    const std::string label = power >= 0 ? format("%d", 1 << power) : format("1/%d", 1 << -power);
                    const int x = chart.x(std::ldexp(1.0, power)) - Canvas::textWidth(label) / 2;
                    // Centred on its grid line, but moved left where it would run over the right
                    // edge of the canvas.
                    canvas.text(std::min(x, chart.width - Canvas::textWidth(label)), y + 10, label, power == 0 ? colours::one : colours::axis);
                }
            break;
        case Item::pairing:
            canvas.text(layout::margin + 4, y + 5, item.text, colours::ink);
            break;
        case Item::line: {
            const int textY = y + (height - Canvas::textHeight()) / 2, middle = y + height / 2;
            canvas.text(chart.labelX, textY, item.text, colours::ink);
            // Empty for today's rows, so nothing is drawn there; their peer stands in the
            // pairing's heading.
            canvas.text(chart.peerX, textY, item.peer, colours::axis);
            // The grid is drawn row by row over the full row height, so the pieces of adjacent
            // rows join into continuous lines.
            for (int power = chart.low; power <= chart.high; ++power)
                canvas.vertical(chart.x(std::ldexp(1.0, power)), y, y + height - 1, power == 0 ? colours::one : colours::grid);
            // The bounds start crossed over. A row without measurements leaves them so, and one
            // whose ratios share a column leaves them equal; neither gets a spread line.
            int from = chart.plotRight, to = chart.plotLeft;
            for (const double ratio : item.ratio)
                if (!std::isnan(ratio))
                    from = std::min(from, chart.x(ratio)), to = std::max(to, chart.x(ratio));
            if (from < to)
                canvas.horizontal(from, to, middle, colours::spread);
            // Shortest length first, with the tallest tick: three lengths give heights 11, 8 and
            // 5. Where ratios coincide, the smaller ticks land on top and the ends of the taller
            // ones remain visible.
            for (std::size_t s = 0; s < sizes && s < item.ratio.size(); ++s) {
                if (std::isnan(item.ratio[s]))
                    continue;
                const int x = chart.x(item.ratio[s]), tick = tickHeight(s, sizes);
                canvas.fill(x - layout::tickWidth / 2, middle - tick / 2, x + layout::tickWidth / 2, middle - tick / 2 + tick - 1,
                            sizeColour(s));
            }
            break;
        }
        }
        y += height;
    }
    return canvas.png();
}

} // namespace zevra::speed
