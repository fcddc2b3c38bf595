// SPDX-License-Identifier: BSD-3-Clause
// What zevra-speed reports, apart from the timing: the ratios its processes measured, combined
// into medians with their spread, as the Markdown table of docs/speed.md and as a PNG chart (a
// line per comparison, a tick per length, on one logarithmic ratio axis for the whole chart, the
// rows of today's processors apart from the kernels tuned for older ones).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zevra::speed {

// What one process measured in one contest: one of zevra's contenders against a peer, the peer's
// time over zevra's at each length of the report (above 1: zevra is faster; NaN: not timed).
struct Measured {
    std::string family;  // "Element-wise"
    std::string group;   // what the report sums up over: "Add"
    std::string subject; // "zevCore_Add_V8uV8u_V8u"
    std::string ours;    // "portable AVX2"
    std::string peer;    // "plain loop AVX2"
    bool current = true; // ours is a row that processors of today run
    std::vector<double> ratio;
};

// How a child process hands a measurement to zevra-speed: one line of tab-separated fields.
std::string line(const Measured& measured);
std::optional<Measured> parseLine(const std::string& line);

// A row of the report: a group's comparisons of one of zevra's contenders with one peer, over the
// group's subjects (its exports) and the processes. Each process gives, per length, the geometric
// mean of its subjects' ratios; ratio is the median of those over the processes, lowest and
// highest their range. exportLowest and exportHighest bound the subjects' own medians.
struct Comparison {
    std::string family, function, ours, peer;
    bool current = true;
    int exports = 1;
    std::vector<double> ratio, lowest, highest;
    std::vector<double> exportLowest, exportHighest;
};

// The processes' measurements as rows, grouped by family and function in the order each first
// appears, the rows of a function in the order they first appear.
std::vector<Comparison> combine(const std::vector<std::vector<Measured>>& processes);

struct Report {
    std::string machine;     // what measured it: "AMD ... (family 26, model 2), ..."
    std::vector<long> sizes; // elements per call, one column each
    int processes = 0;       // the processes each median is taken over
    int rounds = 0;          // the interleaved rounds each process takes its own medians from
    std::vector<Comparison> comparisons;
    std::vector<std::string> notes; // peers left out, and why
};

// "10", "1 K", "64 K", "4 M".
std::string sizeLabel(long size);

std::string table(const Report& report);

// The chart's palette, by index.
namespace colours {
enum : uint8_t { background, ink, grid, axis, one, historical, spread, firstSize };
}
inline constexpr int chartMaximumWidth = 1200;
struct ChartSize {
    int width, height;
};
ChartSize chartSize(const Report& report);
std::vector<uint8_t> chart(const Report& report); // a PNG of chartSize(report)
// Where the chart draws a ratio: the x of its tick, on the one axis of every panel.
int chartX(const Report& report, double ratio);

} // namespace zevra::speed
