#include "tools/speed_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "tools/plot.h"

namespace zevra::speed {
namespace {

using plot::Canvas;

std::string format(const char* pattern, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

bool sameRow(const Comparison& a, const Comparison& b)
{
    return a.family == b.family && a.function == b.function && a.ours == b.ours && a.peer == b.peer;
}

// A pipe would end the cell.
std::string markdownCell(const std::string& text)
{
    std::string cell;
    for (const char c : text)
        cell += c == '|' ? std::string("\\|") : std::string(1, c);
    return cell;
}

std::string ratioCell(const Comparison& comparison, std::size_t size)
{
    if (size >= comparison.ratio.size() || std::isnan(comparison.ratio[size]))
        return "-";
    std::string cell = format("%.2f", comparison.ratio[size]);
    if (comparison.exports > 1)
        cell += format(" (%.2f-%.2f)", comparison.lowest[size], comparison.highest[size]);
    return cell;
}

// The chart's geometry, in pixels; text is drawn at scale 2, 12 x 14 pixels a character.
namespace layout {
constexpr int margin = 20, header = 104, familyHeading = 34, groupHeading = 24;
constexpr int barHeight = 5, barGap = 1, lineGap = 8, plotWidth = 520, columnGap = 40, labelGap = 16;
} // namespace layout

namespace colours {
enum : uint8_t { background, ink, grid, axis, one, whisker, firstSize };
}
const plot::Colour sizeColours[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {148, 103, 189}};

std::vector<plot::Colour> palette()
{
    std::vector<plot::Colour> entries = {{255, 255, 255}, {0, 0, 0}, {225, 225, 225}, {110, 110, 110}, {200, 0, 0}, {120, 120, 120}};
    entries.insert(entries.end(), std::begin(sizeColours), std::end(sizeColours));
    return entries;
}

std::string lineLabel(const Comparison& comparison) { return comparison.ours + " / " + comparison.peer; }

int lineHeight(const Report& report)
{
    const int sizes = int(report.sizes.size());
    return sizes * layout::barHeight + std::max(0, sizes - 1) * layout::barGap + layout::lineGap;
}

// What the chart draws, top to bottom: per family a heading, per function a heading and its lines.
struct Item {
    enum Kind { family, group, line } kind;
    const Comparison* comparison;
};

std::vector<std::vector<Item>> familyBlocks(const std::vector<Comparison>& comparisons)
{
    std::vector<std::vector<Item>> blocks;
    const Comparison* previous = nullptr;
    for (const Comparison& comparison : comparisons) {
        if (!previous || previous->family != comparison.family)
            blocks.push_back({{Item::family, &comparison}});
        if (!previous || previous->family != comparison.family || previous->function != comparison.function)
            blocks.back().push_back({Item::group, &comparison});
        blocks.back().push_back({Item::line, &comparison});
        previous = &comparison;
    }
    return blocks;
}

int itemHeight(const Item& item, const Report& report)
{
    switch (item.kind) {
    case Item::family: return layout::familyHeading;
    case Item::group: return layout::groupHeading;
    case Item::line: return lineHeight(report);
    }
    return 0;
}

int blockHeight(const std::vector<Item>& block, const Report& report)
{
    int height = 0;
    for (const Item& item : block)
        height += itemHeight(item, report);
    return height;
}

using Column = std::vector<std::vector<Item>>; // its families' blocks

// The families in one column, or in two split where the taller column is shortest.
std::vector<Column> columnsOf(const Report& report)
{
    const std::vector<std::vector<Item>> blocks = familyBlocks(report.comparisons);
    std::size_t split = blocks.size();
    int best = std::numeric_limits<int>::max();
    for (std::size_t at = 1; at < blocks.size(); ++at) {
        int left = 0, right = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            (b < at ? left : right) += blockHeight(blocks[b], report);
        if (std::max(left, right) < best) {
            best = std::max(left, right);
            split = at;
        }
    }
    std::vector<Column> columns(split < blocks.size() ? 2 : 1);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        columns[b < split ? 0 : 1].push_back(blocks[b]);
    return columns;
}

int columnHeight(const Column& column, const Report& report)
{
    int height = 0;
    for (const std::vector<Item>& block : column)
        height += blockHeight(block, report);
    return height;
}

int labelWidth(const Report& report)
{
    int width = Canvas::textWidth("0.25");
    for (const Comparison& comparison : report.comparisons)
        width = std::max(width, Canvas::textWidth(lineLabel(comparison)));
    return width + layout::labelGap;
}

int columnWidth(const Report& report) { return layout::margin + labelWidth(report) + layout::plotWidth + layout::columnGap; }

// The ratio axis: powers of two from at most 1/2 to at least 2, around every ratio drawn.
struct Axis {
    int low, high; // log2 of the ends
    double position(double ratio) const
    {
        return std::clamp((std::log2(ratio) - low) / (high - low), 0.0, 1.0);
    }
};

// The axis of one family's block.
Axis axisOf(const std::vector<Item>& block)
{
    double smallest = 0.5, largest = 2;
    for (const Item& item : block)
        for (std::size_t s = 0; s < item.comparison->ratio.size(); ++s)
            if (item.kind == Item::line && !std::isnan(item.comparison->ratio[s]) && item.comparison->ratio[s] > 0) {
                smallest = std::min({smallest, item.comparison->ratio[s], item.comparison->lowest[s]});
                largest = std::max({largest, item.comparison->ratio[s], item.comparison->highest[s]});
            }
    return {std::max(-8, int(std::floor(std::log2(smallest)))), std::min(12, int(std::ceil(std::log2(largest))))};
}

std::string tickLabel(int power)
{
    return power >= 0 ? format("%d", 1 << power) : format("1/%d", 1 << -power);
}

} // namespace

std::vector<Comparison> summarise(const std::vector<Comparison>& comparisons)
{
    struct Sum {
        Comparison row;
        std::vector<double> logSum;
        std::vector<int> counted;
    };
    std::vector<Sum> sums;
    for (const Comparison& comparison : comparisons) {
        auto sum = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return sameRow(s.row, comparison); });
        if (sum == sums.end()) {
            const std::size_t sizes = comparison.ratio.size();
            Comparison row = comparison;
            row.exports = 0;
            row.lowest.assign(sizes, std::numeric_limits<double>::infinity());
            row.highest.assign(sizes, -std::numeric_limits<double>::infinity());
            sums.push_back({row, std::vector<double>(sizes, 0.0), std::vector<int>(sizes, 0)});
            sum = sums.end() - 1;
        }
        sum->row.exports += comparison.exports;
        for (std::size_t s = 0; s < comparison.ratio.size() && s < sum->logSum.size(); ++s) {
            if (std::isnan(comparison.ratio[s]))
                continue;
            sum->logSum[s] += std::log(comparison.ratio[s]);
            ++sum->counted[s];
            sum->row.lowest[s] = std::min(sum->row.lowest[s], comparison.lowest.empty() ? comparison.ratio[s] : comparison.lowest[s]);
            sum->row.highest[s] = std::max(sum->row.highest[s], comparison.highest.empty() ? comparison.ratio[s] : comparison.highest[s]);
        }
    }
    std::vector<Comparison> rows;
    for (Sum& sum : sums) {
        for (std::size_t s = 0; s < sum.logSum.size(); ++s)
            if (sum.counted[s])
                sum.row.ratio[s] = std::exp(sum.logSum[s] / sum.counted[s]);
            else
                sum.row.ratio[s] = sum.row.lowest[s] = sum.row.highest[s] = std::numeric_limits<double>::quiet_NaN();
        rows.push_back(std::move(sum.row));
    }
    return rows;
}

std::string sizeLabel(long size)
{
    if (size >= (1 << 20) && size % (1 << 20) == 0)
        return format("%ld M", size >> 20);
    if (size >= (1 << 10) && size % (1 << 10) == 0)
        return format("%ld K", size >> 10);
    return format("%ld", size);
}

std::string table(const Report& report)
{
    std::ostringstream out;
    out << "Each zevra implementation against what a user would run instead, on " << report.machine
        << ": the peer's time over zevra's (above 1, zevra is faster), each the median of " << report.rounds
        << " samples taken in turn with the others of its row, in one run. Where a row stands for several exports"
        << " (every Add, say), it gives the geometric mean of their ratios and, in brackets, the lowest and the highest.\n\n";
    out << "| family | function | zevra | against |";
    for (const long size : report.sizes)
        out << " " << sizeLabel(size) << " |";
    out << "\n|---|---|---|---|";
    for (std::size_t s = 0; s < report.sizes.size(); ++s)
        out << "---|";
    out << "\n";
    for (const Comparison& comparison : report.comparisons) {
        std::string function = markdownCell(comparison.function);
        if (comparison.exports > 1)
            function += format(" (%d exports)", comparison.exports);
        out << "| " << markdownCell(comparison.family) << " | " << function << " | " << markdownCell(comparison.ours)
            << " | " << markdownCell(comparison.peer) << " |";
        for (std::size_t s = 0; s < report.sizes.size(); ++s)
            out << " " << ratioCell(comparison, s) << " |";
        out << "\n";
    }
    for (const std::string& note : report.notes)
        out << "\n" << note << "\n";
    return out.str();
}

ChartSize chartSize(const Report& report)
{
    const std::vector<Column> columns = columnsOf(report);
    int tallest = 0;
    for (const Column& column : columns)
        tallest = std::max(tallest, columnHeight(column, report));
    const int width = std::max(int(columns.size()) * columnWidth(report), 2 * layout::margin + Canvas::textWidth(std::string(110, 'x')));
    return {width, layout::header + tallest + layout::margin};
}

std::vector<uint8_t> chart(const Report& report)
{
    const ChartSize size = chartSize(report);
    Canvas canvas(size.width, size.height, palette());
    const int sizes = int(report.sizes.size());

    canvas.text(layout::margin, 12, "zevra's speed against the peers a user would run instead, on " + report.machine, colours::ink);
    int legendX = layout::margin;
    for (int s = 0; s < sizes; ++s) {
        canvas.fill(legendX, 42, legendX + 24, 54, uint8_t(colours::firstSize + s % 4));
        const std::string label = sizeLabel(report.sizes[std::size_t(s)]) + " elements";
        canvas.text(legendX + 32, 41, label, colours::ink);
        legendX += 32 + Canvas::textWidth(label) + 36;
    }
    canvas.text(layout::margin, 70,
                format("Bar: the peer's time over zevra's, median of %d interleaved samples, on a log scale per family: "
                       "right of 1, zevra is faster. Whisker: lowest to highest over the exports.",
                       report.rounds),
                colours::axis);

    const std::vector<Column> columns = columnsOf(report);
    const int labels = labelWidth(report), lineH = lineHeight(report);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int left = int(c) * columnWidth(report) + layout::margin;
        const int x0 = left + labels, x1 = x0 + layout::plotWidth;
        int y = layout::header;
        for (const std::vector<Item>& block : columns[c]) {
            // Each family on an axis of its own: its ticks beside its heading, its grid over its lines.
            const Axis axis = axisOf(block);
            const auto at = [&](double ratio) { return x0 + int(std::lround(axis.position(ratio) * (x1 - x0))); };
            const int gridTop = y + layout::familyHeading - 6, bottom = y + blockHeight(block, report);
            for (int power = axis.low; power <= axis.high; ++power) {
                const int x = at(std::ldexp(1.0, power));
                const std::string label = tickLabel(power);
                canvas.vertical(x, gridTop, bottom, power == 0 ? colours::one : colours::grid);
                canvas.text(x - Canvas::textWidth(label) / 2, y + 10, label, power == 0 ? colours::one : colours::axis);
            }
            canvas.vertical(at(1.0) + 1, gridTop, bottom, colours::one);
            for (const Item& item : block) {
                const Comparison& comparison = *item.comparison;
                switch (item.kind) {
                case Item::family:
                    canvas.text(left, y + 10, comparison.family, colours::ink);
                    canvas.horizontal(left, x1, gridTop, colours::axis);
                    break;
                case Item::group:
                    canvas.text(left + 8, y + 6, comparison.function, colours::ink);
                    break;
                case Item::line: {
                    canvas.text(left + 24, y + (lineH - layout::lineGap - Canvas::textHeight()) / 2, lineLabel(comparison), colours::axis);
                    for (int s = 0; s < sizes && s < int(comparison.ratio.size()); ++s) {
                        const double ratio = comparison.ratio[std::size_t(s)];
                        if (std::isnan(ratio))
                            continue;
                        const int barTop = y + s * (layout::barHeight + layout::barGap), middle = barTop + layout::barHeight / 2;
                        canvas.fill(std::min(at(1.0), at(ratio)), barTop, std::max(at(1.0), at(ratio)),
                                    barTop + layout::barHeight - 1, uint8_t(colours::firstSize + s % 4));
                        if (comparison.exports > 1) {
                            const int from = at(comparison.lowest[std::size_t(s)]), to = at(comparison.highest[std::size_t(s)]);
                            canvas.horizontal(from, to, middle, colours::whisker);
                            canvas.vertical(from, middle - 1, middle + 1, colours::whisker);
                            canvas.vertical(to, middle - 1, middle + 1, colours::whisker);
                        }
                    }
                    break;
                }
                }
                y += itemHeight(item, report);
            }
        }
    }
    return canvas.png();
}

} // namespace zevra::speed
