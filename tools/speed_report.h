// What zevra-speed reports, apart from the timing: its comparisons, summed up per function, as the
// README's Markdown table and as a PNG chart (one bar group per function, a bar per comparison
// and size, ratios on a logarithmic axis with 1 marked).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevra::speed {

// One of zevra's implementations against what a user would run instead, at each size of the
// report: ratio is the peer's time over zevra's (above 1: zevra is faster). A comparison summed
// up over several exports (every Add, say) holds the geometric mean of their ratios, with the
// lowest and the highest; a size not measured holds NaN.
struct Comparison {
    std::string family;   // "Math"
    std::string function; // "exp": a bar group of the chart
    std::string ours;     // "portable AVX2"
    std::string peer;     // "libmvec AVX2"
    std::vector<double> ratio, lowest, highest;
    int exports = 1;
};

struct Report {
    std::string machine;     // "AMD Ryzen ... (family 26, model 2)"
    std::vector<long> sizes; // elements per call, one column each
    int rounds = 0;          // the interleaved samples each median is taken from
    std::vector<Comparison> comparisons;
    std::vector<std::string> notes; // peers left out, and why
};

// The comparisons of equal family, function, zevra implementation and peer as one, in the order
// of their first appearance.
std::vector<Comparison> summarise(const std::vector<Comparison>& comparisons);

// "1 K", "64 K", "4 M".
std::string sizeLabel(long size);

std::string table(const Report& report);

struct ChartSize {
    int width, height;
};
ChartSize chartSize(const Report& report);
std::vector<uint8_t> chart(const Report& report); // a PNG of chartSize(report)

} // namespace zevra::speed
