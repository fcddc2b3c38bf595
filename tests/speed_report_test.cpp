// zevra-speed's pieces apart from the timing: the sums over exports, the README table, the
// replacement of the README's section, and the chart, a valid PNG of the size its layout gives
// with a bar in every size's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#if defined(ZEVRA_TESTS_ZLIB)
#include <zlib.h>
#endif

#include "tools/markdown.h"
#include "tools/speed_report.h"

namespace {
using zevra::speed::Comparison;
using zevra::speed::Report;

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

Comparison comparison(const char* family, const char* function, const char* ours, const char* peer, std::vector<double> ratio)
{
    return {family, function, ours, peer, ratio, ratio, ratio, 1};
}

Report fixture()
{
    Report report{"a test processor", {1 << 10, 1 << 16, 1 << 22}, 9, {}, {"SLEEF was not found: its rows are left out."}};
    report.comparisons = zevra::speed::summarise({
        comparison("Element-wise", "Add", "portable AVX2", "plain loop", {2.0, 1.0, missing}),
        comparison("Element-wise", "Add", "portable AVX2", "plain loop", {0.5, 1.0, missing}),
        comparison("Math", "exp", "portable AVX2", "libmvec AVX2", {1.25, 0.8, 3.0}),
        comparison("Math", "exp", "portable", "glibc exp", {6.0, 7.0, 7.5}),
    });
    return report;
}

TEST(SpeedReport, SummariesTakeTheGeometricMeanAndTheRangeOfEachSize)
{
    const Report report = fixture();
    ASSERT_EQ(report.comparisons.size(), 3u);
    const Comparison& add = report.comparisons[0];
    EXPECT_EQ(add.exports, 2);
    EXPECT_DOUBLE_EQ(add.ratio[0], 1.0);
    EXPECT_DOUBLE_EQ(add.lowest[0], 0.5);
    EXPECT_DOUBLE_EQ(add.highest[0], 2.0);
    EXPECT_DOUBLE_EQ(add.ratio[1], 1.0);
    EXPECT_TRUE(std::isnan(add.ratio[2]));
    EXPECT_EQ(report.comparisons[1].ours, "portable AVX2");
    EXPECT_EQ(report.comparisons[2].peer, "glibc exp");
    EXPECT_EQ(report.comparisons[2].exports, 1);
}

TEST(SpeedReport, TableHasAColumnPerSizeAndARowPerComparison)
{
    const std::string table = zevra::speed::table(fixture());
    EXPECT_NE(table.find("on a test processor"), std::string::npos);
    EXPECT_NE(table.find("| family | function | zevra | against | 1 K | 64 K | 4 M |\n|---|---|---|---|---|---|---|\n"),
              std::string::npos);
    EXPECT_NE(table.find("| Element-wise | Add (2 exports) | portable AVX2 | plain loop | 1.00 (0.50-2.00) | 1.00 (1.00-1.00) | - |\n"),
              std::string::npos);
    EXPECT_NE(table.find("| Math | exp | portable | glibc exp | 6.00 | 7.00 | 7.50 |\n"), std::string::npos);
    EXPECT_NE(table.find("\nSLEEF was not found: its rows are left out.\n"), std::string::npos);
}

TEST(SpeedReport, SectionReplacementKeepsTheRestAndIsIdempotent)
{
    const std::string start = "<!-- zevra-speed table -->", end = "<!-- end of zevra-speed table -->";
    const std::string before = "# Title\n\ntext\n\n", after = "\n\nmore text\n";
    const std::string document = before + start + "\nold table\nold rows\n" + end + after;
    const auto once = zevra::markdown::replaceSection(document, start, end, "new table\n");
    ASSERT_TRUE(once);
    EXPECT_EQ(*once, before + start + "\nnew table\n" + end + after);
    EXPECT_EQ(zevra::markdown::replaceSection(*once, start, end, "new table\n"), once);
    // A text without its last line break gets one, so that the end marker stays on its own line.
    EXPECT_EQ(zevra::markdown::replaceSection(document, start, end, "new table"), once);

    EXPECT_FALSE(zevra::markdown::replaceSection(before + start + "\nno end", start, end, "x"));
    EXPECT_FALSE(zevra::markdown::replaceSection(before + end + "\n" + start + "\n", start, end, "x"));
    EXPECT_FALSE(zevra::markdown::replaceSection(before, start, end, "x"));
}

uint32_t bigEndian(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint32_t crc32(const uint8_t* data, std::size_t length)
{
    uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

TEST(SpeedReport, ChartIsAPngOfItsLayoutsSizeWithEverySizesBars)
{
    const Report report = fixture();
    const std::vector<uint8_t> png = zevra::speed::chart(report);
    const zevra::speed::ChartSize size = zevra::speed::chartSize(report);
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(png.size(), signature.size());
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    std::vector<Chunk> chunks;
    for (std::size_t at = signature.size(); at < png.size();) {
        ASSERT_LE(at + 12, png.size());
        const uint32_t length = bigEndian(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        EXPECT_EQ(bigEndian(png, at + 8 + length), crc32(png.data() + at + 4, length + 4)) << "chunk at " << at;
        chunks.push_back({std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
                          std::vector<uint8_t>(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length))});
        at += 12 + length;
    }
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    const std::vector<uint8_t>& header = chunks.front().data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(bigEndian(header, 0), uint32_t(size.width));
    EXPECT_EQ(bigEndian(header, 4), uint32_t(size.height));
    EXPECT_GT(size.width, 800);
    EXPECT_GT(size.height, 200);
    EXPECT_EQ(header[8], 8); // bits per pixel
    EXPECT_EQ(header[9], 3); // palette

#if defined(ZEVRA_TESTS_ZLIB)
    std::vector<uint8_t> compressed;
    std::size_t paletteEntries = 0;
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IDAT")
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
        if (chunk.type == "PLTE")
            paletteEntries = chunk.data.size() / 3;
    }
    std::vector<uint8_t> rows(std::size_t(size.height) * std::size_t(size.width + 1) + 1);
    uLongf length = uLongf(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &length, compressed.data(), uLong(compressed.size())), Z_OK);
    ASSERT_EQ(length, uLongf(size.height) * uLongf(size.width + 1));
    // The three sizes' bars are drawn in the last three palette entries.
    std::vector<std::size_t> uses(paletteEntries, 0);
    for (std::size_t y = 0; y < std::size_t(size.height); ++y) {
        EXPECT_EQ(rows[y * std::size_t(size.width + 1)], 0) << "filter of row " << y;
        for (std::size_t x = 1; x <= std::size_t(size.width); ++x) {
            const uint8_t colour = rows[y * std::size_t(size.width + 1) + x];
            ASSERT_LT(colour, paletteEntries);
            ++uses[colour];
        }
    }
    ASSERT_GE(paletteEntries, 3u);
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_GT(uses[paletteEntries - 4 + s], 20u) << "size " << s;
#else
    GTEST_SKIP() << "zlib's development files were not found: the pixels are not decoded";
#endif
}

} // namespace
