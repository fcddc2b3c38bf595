// SPDX-License-Identifier: BSD-3-Clause
// zevra-speed's pieces apart from the timing: the lines its processes hand over, their medians and
// spread over the processes and the sums over exports, the table of docs/speed.md, the
// replacement of a document's section, and the chart: a valid PNG of the size its layout gives,
// at most 1200 pixels wide, a tick in every length's colour, one ratio axis for every panel, and
// the kernels for older processors apart from the rows of today's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#if defined(ZEVRA_TESTS_ZLIB)
#include <zlib.h>
#endif

#include "tools/machine.h"
#include "tools/markdown.h"
#include "tools/speed_report.h"
#include "zevra.h"

namespace {
using zevra::speed::Comparison;
using zevra::speed::Measured;
using zevra::speed::Report;

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

Measured measured(const char* family, const char* group, const char* subject, const char* ours, const char* peer,
                  std::vector<double> ratio, bool current = true)
{
    return {family, group, subject, ours, peer, current, std::move(ratio)};
}

const Comparison* find(const std::vector<Comparison>& rows, const std::string& function, const std::string& ours, const std::string& peer)
{
    for (const Comparison& row : rows)
        if (row.function == function && row.ours == ours && row.peer == peer)
            return &row;
    return nullptr;
}

TEST(SpeedReport, LinesCarryEveryFieldAndRejectWhatIsNotOne)
{
    const Measured original =
        measured("Math", "sin on [-10, 10]", "zevMath_Sin_V64f_V64f on [-10, 10]", "Nehalem SSE4.1", "libmvec SSE4",
                 {0.1 + 0.2, missing, 1e-300, 3.0}, false);
    const auto parsed = zevra::speed::parseLine(zevra::speed::line(original));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->family, original.family);
    EXPECT_EQ(parsed->group, original.group);
    EXPECT_EQ(parsed->subject, original.subject);
    EXPECT_EQ(parsed->ours, original.ours);
    EXPECT_EQ(parsed->peer, original.peer);
    EXPECT_FALSE(parsed->current);
    ASSERT_EQ(parsed->ratio.size(), 4u);
    EXPECT_EQ(parsed->ratio[0], 0.1 + 0.2); // every bit
    EXPECT_TRUE(std::isnan(parsed->ratio[1]));
    EXPECT_EQ(parsed->ratio[2], 1e-300);
    EXPECT_EQ(parsed->ratio[3], 3.0);

    for (const char* bad : {"note\tSLEEF was not found", "", "Math\tsin\tsubject\tours\tpeer\t1",
                            "Math\tsin\tsubject\tours\tpeer\tyes\t1.5", "Math\tsin\tsubject\tours\tpeer\t1\t1.5x",
                            "Math\tsin\tsubject\tours\tpeer\t1\t-2", "Math\tsin\tsubject\tours\tpeer\t1\t1.5\t"})
        EXPECT_FALSE(zevra::speed::parseLine(bad)) << bad;
}

// A peer slow in one process of five moves the spread, not the ratio.
TEST(SpeedReport, TheRatioIsTheMedianOverTheProcessesAndTheirRangeItsSpread)
{
    std::vector<std::vector<Measured>> processes;
    for (const double ratio : {1.0, 1.1, 3.0, 0.9, 1.05})
        processes.push_back({measured("Math", "sin", "zevMath_Sin", "portable AVX-512", "libmvec AVX-512", {ratio, missing})});
    const std::vector<Comparison> rows = zevra::speed::combine(processes);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].ratio[0], 1.05);
    EXPECT_DOUBLE_EQ(rows[0].lowest[0], 0.9);
    EXPECT_DOUBLE_EQ(rows[0].highest[0], 3.0);
    EXPECT_TRUE(std::isnan(rows[0].ratio[1]));
    EXPECT_EQ(rows[0].exports, 1);

    processes.pop_back(); // an even count: the mean of the middle two
    EXPECT_DOUBLE_EQ(zevra::speed::combine(processes)[0].ratio[0], (1.0 + 1.1) / 2);
}

// Each process first sums up its exports (the geometric mean); the ratio is the median of those
// sums, and the exports' range is that of their own medians over the processes.
TEST(SpeedReport, EachProcessSumsUpTheExportsBeforeTheMedian)
{
    const double add8[] = {1, 4, 9}, add16[] = {9, 1, 1};
    std::vector<std::vector<Measured>> processes;
    for (int p = 0; p < 3; ++p)
        processes.push_back({measured("Element-wise", "Add", "zevCore_Add_V8uV8u_V8u", "portable AVX2", "plain loop AVX2", {add8[p]}),
                             measured("Element-wise", "Add", "zevCore_Add_V16uV16u_V16u", "portable AVX2", "plain loop AVX2", {add16[p]})});
    const std::vector<Comparison> rows = zevra::speed::combine(processes);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].exports, 2);
    EXPECT_DOUBLE_EQ(rows[0].ratio[0], 3.0);  // the means 3, 2, 3; the medians' mean would be 2
    EXPECT_DOUBLE_EQ(rows[0].lowest[0], 2.0);
    EXPECT_DOUBLE_EQ(rows[0].highest[0], 3.0);
    EXPECT_DOUBLE_EQ(rows[0].exportLowest[0], 1.0);
    EXPECT_DOUBLE_EQ(rows[0].exportHighest[0], 4.0);
}

// The reductions come from processes of their own, after the others: their rows still stand
// together, by function, and the families in the order they first appear.
TEST(SpeedReport, RowsStandByFamilyAndFunctionWhereverTheyWereMeasured)
{
    const std::vector<std::vector<Measured>> processes = {{
        measured("Math", "exp", "zevMath_Exp", "portable", "glibc scalar", {2.0}),
        measured("Reductions", "Dot32", "Dot32", "portable", "OpenBLAS Prescott", {0.5}),
        measured("Reductions", "Dot64", "Dot64", "portable", "OpenBLAS Prescott", {0.6}),
        measured("Math", "log", "zevMath_Log", "portable", "glibc scalar", {1.0}),
        measured("Reductions", "Dot32", "Dot32", "Nehalem SSE3", "OpenBLAS Nehalem", {1.0}, false),
        measured("Math", "exp", "zevMath_Exp", "portable AVX2", "libmvec AVX2", {1.5}),
    }};
    const std::vector<Comparison> rows = zevra::speed::combine(processes);
    std::vector<std::string> order;
    for (const Comparison& row : rows)
        order.push_back(row.function + " " + row.ours);
    EXPECT_EQ(order, (std::vector<std::string>{"exp portable", "exp portable AVX2", "log portable", "Dot32 portable",
                                                "Dot32 Nehalem SSE3", "Dot64 portable"}));
    EXPECT_FALSE(find(rows, "Dot32", "Nehalem SSE3", "OpenBLAS Nehalem")->current);
}

Report fixture()
{
    std::vector<std::vector<Measured>> processes;
    for (const double slow : {1.0, 1.5}) // a second process, the peer slower in it
        processes.push_back({
            measured("Math", "exp on [-745, 710]", "zevMath_Exp", "portable AVX2", "libmvec AVX2", {1.25 * slow, 0.8, 3.0}),
            measured("Math", "exp on [-745, 710]", "zevMath_Exp", "portable AVX2", "SLEEF AVX2", {1.5, 1.6, 1.7}),
            measured("Math", "exp on [-745, 710]", "zevMath_Exp", "portable", "glibc scalar", {6.0, 7.0, 7.5}),
            measured("Math", "sin on [-1e6, 1e6]", "zevMath_Sin", "portable AVX-512", "libmvec AVX-512", {0.03, 0.04, missing}),
            measured("Element-wise", "Add", "zevCore_Add_V8uV8u_V8u", "portable AVX2", "plain loop AVX2", {2.0, 1.25, missing}),
            measured("Element-wise", "Add", "zevCore_Add_V16uV16u_V16u", "portable AVX2", "plain loop AVX2", {0.5, 1.25, missing}),
            measured("Element-wise", "Add", "zevCore_Add_V8uV8u_V8u", "Nehalem SSE2", "plain loop SSE4.1", {1.3, 1.4, 1.5}, false),
            measured("Reductions", "zevCore_DotProduct_V32fV32f_S32f", "zevCore_DotProduct_V32fV32f_S32f", "Bulldozer FMA4 (FMA3 twin)",
                     "OpenBLAS Sandybridge", {0.7, 0.75, 1.6}, false),
        });
    return {"a test processor (family 26, model 2), 15 processors under a hypervisor, AVX-512, 2027-01-04",
            {10, 1 << 16, 1 << 22},
            2,
            9,
            zevra::speed::combine(processes),
            {"SLEEF was not found: its rows are left out."}};
}

TEST(SpeedReport, TableNamesTheMachineAndPutsTodaysRowsApartFromTheOlderKernels)
{
    const std::string table = zevra::speed::table(fixture());
    EXPECT_EQ(table.rfind("Measured on a test processor (family 26, model 2), 15 processors under a hypervisor, AVX-512, 2027-01-04. ", 0), 0u);
    EXPECT_NE(table.find("median over 2 processes of each one's median of 9 rounds"), std::string::npos);
    const std::string header = "| family | function | zevra | against | 10 | 64 K | 4 M |\n|---|---|---|---|---|---|---|\n";
    const std::size_t today = table.find("**The rows that processors of today run"), older = table.find("**The kernels tuned for processors of 2008-2013");
    ASSERT_NE(today, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(today, older);
    EXPECT_NE(table.find(header, today), std::string::npos);
    EXPECT_NE(table.find(header, older), std::string::npos);
    // The median of two processes, ± half their range over it; a spread of none is not shown.
    const std::size_t mvec = table.find("| Math | exp on [-745, 710] | portable AVX2 | libmvec AVX2 | 1.56 ±20% | 0.80 | 3.00 |\n");
    EXPECT_NE(mvec, std::string::npos);
    EXPECT_NE(table.find("| Math | sin on [-1e6, 1e6] | portable AVX-512 | libmvec AVX-512 | 0.03 | 0.04 | - |\n"), std::string::npos);
    // Several exports: their geometric mean, and in brackets the lowest and the highest.
    EXPECT_NE(table.find("| Element-wise | Add (2 exports) | portable AVX2 | plain loop AVX2 | 1.00 [0.50-2.00] | 1.25 [1.25-1.25] | - |\n"),
              std::string::npos);
    const std::size_t nehalem = table.find("| Element-wise | Add | Nehalem SSE2 | plain loop SSE4.1 | 1.30 | 1.40 | 1.50 |\n");
    EXPECT_GT(nehalem, older);
    EXPECT_LT(mvec, older);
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

TEST(SpeedReport, CellsEscapeThePipe)
{
    EXPECT_EQ(zevra::markdown::cell("plain loop AVX2"), "plain loop AVX2");
    EXPECT_EQ(zevra::markdown::cell("a|b||"), "a\\|b\\|\\|");
}

TEST(MachineLine, ProcessorsAreListedInRuns)
{
    using zevra::machine::processorList;
    EXPECT_EQ(processorList({}), "");
    EXPECT_EQ(processorList({3}), "3");
    EXPECT_EQ(processorList({12, 13, 14}), "12-14");
    EXPECT_EQ(processorList({0, 2, 5, 6, 7}), "0,2,5-7");
    EXPECT_EQ(processorList({0, 1, 3, 4, 9}), "0-1,3-4,9");
}

// The line names the processor as the library does, the family and model, the number of
// processors, the processors this test may run on, and ends with the date.
TEST(MachineLine, NamesTheProcessorWhereAndWhen)
{
    zevLibrary_Init();
    char name[256];
    zevSize length = sizeof name;
    ASSERT_EQ(zevLibrary_GetString(zevEnumerationCpuFullName, 0, name, &length), zevStatusOk);
    const std::string line = zevra::machine::line();
    EXPECT_EQ(line.rfind(std::string(name, strnlen(name, length)), 0), 0u) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(R"( \(family [0-9]+, model [0-9]+\), [0-9]+ processors)"))) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(, timed on processors? [0-9][-,0-9]*, [0-9]{4}-[0-9]{2}-[0-9]{2}$)"))) << line;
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

// The chunks of a PNG, each checked against its CRC.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png)
{
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_GT(png.size(), signature.size());
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    for (std::size_t at = signature.size(); at + 12 <= png.size();) {
        const uint32_t length = bigEndian(png, at);
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "chunk at " << at << " runs past the end";
            break;
        }
        EXPECT_EQ(bigEndian(png, at + 8 + length), crc32(png.data() + at + 4, length + 4)) << "chunk at " << at;
        chunks.push_back({std::string(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8)),
                          std::vector<uint8_t>(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

TEST(SpeedReport, ChartIsAPngOfItsLayoutsSizeAtMost1200PixelsWide)
{
    const Report report = fixture();
    const std::vector<Chunk> chunks = chunksOf(zevra::speed::chart(report));
    const zevra::speed::ChartSize size = zevra::speed::chartSize(report);
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    const std::vector<uint8_t>& header = chunks.front().data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(bigEndian(header, 0), uint32_t(size.width));
    EXPECT_EQ(bigEndian(header, 4), uint32_t(size.height));
    EXPECT_GT(size.width, 800);
    EXPECT_LE(size.width, zevra::speed::chartMaximumWidth);
    EXPECT_GT(size.height, 200);
    EXPECT_EQ(header[8], 8); // bits per pixel
    EXPECT_EQ(header[9], 3); // palette
}

// The chart draws each row against its first peer only: the table has the others.
TEST(SpeedReport, ChartDrawsEachRowAgainstItsFirstPeer)
{
    Report report = fixture(), fewer = report;
    fewer.comparisons.erase(std::remove_if(fewer.comparisons.begin(), fewer.comparisons.end(),
                                           [](const Comparison& row) { return row.peer == "SLEEF AVX2"; }),
                            fewer.comparisons.end());
    ASSERT_EQ(fewer.comparisons.size() + 1, report.comparisons.size());
    EXPECT_EQ(zevra::speed::chartSize(report).height, zevra::speed::chartSize(fewer).height);
    EXPECT_EQ(zevra::speed::chart(report), zevra::speed::chart(fewer));
}

#if defined(ZEVRA_TESTS_ZLIB)
// The palette index of every pixel, row by row.
std::vector<std::vector<uint8_t>> pixelsOf(const Report& report)
{
    const std::vector<Chunk> chunks = chunksOf(zevra::speed::chart(report));
    const zevra::speed::ChartSize size = zevra::speed::chartSize(report);
    std::vector<uint8_t> compressed;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT")
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
    std::vector<uint8_t> rows(std::size_t(size.height) * std::size_t(size.width + 1) + 1);
    uLongf length = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &length, compressed.data(), uLong(compressed.size())), Z_OK);
    EXPECT_EQ(length, uLongf(size.height) * uLongf(size.width + 1));
    std::vector<std::vector<uint8_t>> pixels;
    for (std::size_t y = 0; y < std::size_t(size.height); ++y) {
        EXPECT_EQ(rows[y * std::size_t(size.width + 1)], 0) << "filter of row " << y;
        pixels.emplace_back(rows.begin() + std::ptrdiff_t(y * std::size_t(size.width + 1) + 1),
                            rows.begin() + std::ptrdiff_t((y + 1) * std::size_t(size.width + 1)));
    }
    return pixels;
}

std::size_t countOf(const std::vector<std::vector<uint8_t>>& pixels, uint8_t colour)
{
    std::size_t count = 0;
    for (const std::vector<uint8_t>& row : pixels)
        count += std::size_t(std::count(row.begin(), row.end(), colour));
    return count;
}

TEST(SpeedReport, ChartHasATickInEveryLengthsColour)
{
    const auto pixels = pixelsOf(fixture());
    for (uint8_t s = 0; s < 3; ++s)
        EXPECT_GT(countOf(pixels, uint8_t(zevra::speed::colours::firstSize + s)), 20u) << "length " << int(s);
}

// The line of ratio 1 runs through every panel at one x: the Math panel's ratios reach 1/32 and
// the element-wise ones stay within 1/2 and 2, which an axis of each panel's own would place
// apart. A pixel row of a line holds the line of 1 alone, one pixel wide (the labels of the axis,
// in its colour too, are two pixels wide at least).
TEST(SpeedReport, ChartHasOneRatioAxisForEveryPanel)
{
    const Report report = fixture();
    const int at = zevra::speed::chartX(report, 1.0);
    std::size_t lineRows = 0;
    for (const std::vector<uint8_t>& row : pixelsOf(report)) {
        std::vector<int> ones;
        for (std::size_t x = 0; x < row.size(); ++x)
            if (row[x] == zevra::speed::colours::one)
                ones.push_back(int(x));
        if (ones.size() == 1) {
            EXPECT_EQ(ones[0], at);
            ++lineRows;
        }
    }
    // Six lines, each but where a tick covers it.
    EXPECT_GE(lineRows, 6u * 9);
}

TEST(SpeedReport, ChartSetsTheOlderKernelsApart)
{
    Report report = fixture();
    EXPECT_GT(countOf(pixelsOf(report), zevra::speed::colours::historical), 1000u);
    report.comparisons.erase(std::remove_if(report.comparisons.begin(), report.comparisons.end(),
                                            [](const Comparison& row) { return !row.current; }),
                             report.comparisons.end());
    EXPECT_EQ(countOf(pixelsOf(report), zevra::speed::colours::historical), 0u);
}
#else
TEST(SpeedReport, ChartPixels) { GTEST_SKIP() << "zlib's development files were not found: the chart's pixels are not decoded"; }
#endif

} // namespace
