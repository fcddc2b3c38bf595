// SPDX-License-Identifier: BSD-3-Clause
#include "tools/plot.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zevra::plot {
namespace {

// ' ' to '~': 7 rows of 5 pixels each, from the top, '#' set.
constexpr const char* glyphs[95] = {
    "..... ..... ..... ..... ..... ..... .....", "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",
    ".#.#. .#.#. .#.#. ..... ..... ..... .....", ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..", "##... ##..# ...#. ..#.. .#... #..## ...##",
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#", "..#.. ..#.. .#... ..... ..... ..... .....",
    "...#. ..#.. .#... .#... .#... ..#.. ...#.", ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",
    "..... ..#.. #.#.# .###. #.#.# ..#.. .....", "..... ..#.. ..#.. ##### ..#.. ..#.. .....",
    "..... ..... ..... ..... .##.. ..#.. .#...", "..... ..... ..... ##### ..... ..... .....",
    "..... ..... ..... ..... ..... .##.. .##..", "..... ....# ...#. ..#.. .#... #.... .....",
    ".###. #...# #..## #.#.# ##..# #...# .###.", "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    ".###. #...# ....# ...#. ..#.. .#... #####", "##### ...#. ..#.. ...#. ....# #...# .###.",
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.", "##### #.... ####. ....# ....# #...# .###.",
    "..##. .#... #.... ####. #...# #...# .###.", "##### ....# ...#. ..#.. .#... .#... .#...",
    ".###. #...# #...# .###. #...# #...# .###.", ".###. #...# #...# .#### ....# ...#. .##..",
    "..... .##.. .##.. ..... .##.. .##.. .....", "..... .##.. .##.. ..... .##.. ..#.. .#...",
    "...#. ..#.. .#... #.... .#... ..#.. ...#.", "..... ..... ##### ..... ##### ..... .....",
    ".#... ..#.. ...#. ....# ...#. ..#.. .#...", ".###. #...# ....# ...#. ..#.. ..... ..#..",
    ".###. #...# ....# .##.# #.#.# #.#.# .###.", ".###. #...# #...# ##### #...# #...# #...#",
    "####. #...# #...# ####. #...# #...# ####.", ".###. #...# #.... #.... #.... #...# .###.",
    "###.. #..#. #...# #...# #...# #..#. ###..", "##### #.... #.... ####. #.... #.... #####",
    "##### #.... #.... ####. #.... #.... #....", ".###. #...# #.... #.### #...# #...# .####",
    "#...# #...# #...# ##### #...# #...# #...#", ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "..### ...#. ...#. ...#. ...#. #..#. .##..", "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "#.... #.... #.... #.... #.... #.... #####", "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "#...# #...# ##..# #.#.# #..## #...# #...#", ".###. #...# #...# #...# #...# #...# .###.",
    "####. #...# #...# ####. #.... #.... #....", ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "####. #...# #...# ####. #.#.. #..#. #...#", ".#### #.... #.... .###. ....# ....# ####.",
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..", "#...# #...# #...# #...# #...# #...# .###.",
    "#...# #...# #...# #...# #...# .#.#. ..#..", "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#", "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "##### ....# ...#. ..#.. .#... #.... #####", ".###. .#... .#... .#... .#... .#... .###.",
    "..... #.... .#... ..#.. ...#. ....# .....", ".###. ...#. ...#. ...#. ...#. ...#. .###.",
    "..#.. .#.#. #...# ..... ..... ..... .....", "..... ..... ..... ..... ..... ..... #####",
    ".#... ..#.. ...#. ..... ..... ..... .....", "..... ..... .###. ....# .#### #...# .####",
    "#.... #.... #.##. ##..# #...# #...# ####.", "..... ..... .###. #.... #.... #...# .###.",
    "....# ....# .##.# #..## #...# #...# .####", "..... ..... .###. #...# ##### #.... .###.",
    "..##. .#..# .#... ###.. .#... .#... .#...", "..... .#### #...# #...# .#### ....# .###.",
    "#.... #.... #.##. ##..# #...# #...# #...#", "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",
    "...#. ..... ..##. ...#. ...#. #..#. .##..", "#.... #.... #..#. #.#.. ##... #.#.. #..#.",
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.", "..... ..... ##.#. #.#.# #.#.# #...# #...#",
    "..... ..... #.##. ##..# #...# #...# #...#", "..... ..... .###. #...# #...# #...# .###.",
    "..... ..... ####. #...# ####. #.... #....", "..... ..... .##.# #..## .#### ....# ....#",
    "..... ..... #.##. ##..# #.... #.... #....", "..... ..... .###. #.... .###. ....# ####.",
    ".#... .#... ###.. .#... .#... .#..# ..##.", "..... ..... #...# #...# #...# #..## .##.#",
    "..... ..... #...# #...# #...# .#.#. ..#..", "..... ..... #...# #...# #.#.# #.#.# .#.#.",
    "..... ..... #...# .#.#. ..#.. .#.#. #...#", "..... ..... #...# #...# .#### ....# .###.",
    "..... ..... ##### ...#. ..#.. .#... #####", "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.",
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..", ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#...",
    "..... ..... .#... #.#.# ...#. ..... .....",
};

// The letters that reach below the line: 9 rows each, the first 7 where the others are.
struct Descender {
    char letter;
    // Nine groups of five pixels with a space between them, so row r starts at character 6r, the
    // same layout as in glyphs.
    const char* rows;
};
constexpr Descender descenders[] = {
    {'g', "..... ..... .#### #...# #...# #...# .#### ....# .###."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {'p', "..... ..... ####. #...# #...# #...# ####. #.... #...."},
    {'q', "..... ..... .#### #...# #...# #...# .#### ....# ....#"},
    {'y', "..... ..... #...# #...# #...# #...# .#### ....# .###."},
};

// Deflate's bits go out least significant first; its Huffman codes most significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Appends the count lowest bits of value, lowest first, filling each byte from its low end.
    // After bits(1, 1) and bits(1, 2) the accumulator holds binary 011, with three bits filled.
    void bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            accumulator_ |= ((value >> i) & 1u) << filled_;
            if (++filled_ == 8)
                flush();
        }
    }
    // Sends the highest bit of the code first by handing bits() one bit at a time; bits() masks
    // off whatever lies above it.
    void code(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            bits(code >> i, 1);
    }
    // Writes the pending byte, with zeros in the bits not yet filled. bits() calls it for each
    // full byte, and deflateRuns once at the end, where an empty accumulator must not add a stray
    // byte.
    void flush()
    {
        if (filled_ == 0)
            return;
        out_.push_back(uint8_t(accumulator_));
        accumulator_ = 0;
        filled_ = 0;
    }

private:
    // Only a reference is held, so the vector has to outlive the writer.
    std::vector<uint8_t>& out_;
    uint32_t accumulator_ = 0;
    int filled_ = 0;
};

// A symbol of the fixed literal/length code of deflate (RFC 1951, 3.2.6).
void fixedSymbol(BitWriter& writer, int symbol)
{
    // The four ranges differ in code length and first code. Symbol 255 becomes 0x190 + 111 = 0x1FF
    // in 9 bits, and symbol 256, the end of the block, becomes seven zero bits.
    if (symbol < 144)
        writer.code(0x30 + symbol, 8);
    else if (symbol < 256)
        writer.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        writer.code(symbol - 256, 7);
    else
        writer.code(0xC0 + symbol - 280, 8);
}

// One fixed-code block: each byte a literal, unless it repeats the byte before, when the run is
// a match at distance 1. A plot is mostly runs of one colour, which this shrinks to a few bits.
std::vector<uint8_t> deflateRuns(const std::vector<uint8_t>& data)
{
    // Indexed by length code less 257: the shortest run a code stands for, and below it how many
    // extra bits are added to that. Entry 8 with base 11 and one extra bit covers 11 and 12.
    // Length 258 has an entry of its own without extra bits.
    static constexpr int lengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::vector<uint8_t> out;
    BitWriter writer(out);
    writer.bits(1, 1); // the last block
    writer.bits(1, 2); // fixed codes
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 0;
        // The first byte has no predecessor to repeat. 258 is the longest match deflate can
        // express, so a longer run is cut into several matches.
        if (i > 0)
            while (run < 258 && i + run < data.size() && data[i + run] == data[i - 1])
                ++run;
        // Deflate has no match shorter than 3. One literal goes out and the scan resumes at the
        // next byte, which is then compared with this one.
        if (run < 3) {
            fixedSymbol(writer, data[i]);
            ++i;
            continue;
        }
        // Searches down from the longest base. A run of 20 stops at base 19, entry 12, and is sent
        // as symbol 269 with the value 1 in two extra bits. Since run is at least 3, the search
        // stops at entry 0 at the latest.
        int code = 28;
        while (lengthBase[code] > int(run))
            --code;
        fixedSymbol(writer, 257 + code);
        writer.bits(uint32_t(run) - lengthBase[code], lengthExtra[code]);
        writer.code(0, 5); // distance code 0: distance 1
        i += run; // the base and the extra bits give it exactly: every run from 3 to 258 has a code
    }
    // Symbol 256 ends the block; the flush then pushes out the last, partly filled byte.
    fixedSymbol(writer, 256);
    writer.flush();
    return out;
}

// The CRC that PNG chunks carry, computed a byte at a time. The value is complemented on entry and
// on exit, so a returned CRC can be passed back as crc to continue over further data.
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0)
{
    // Built once, on the first call: entry n is the effect of shifting the byte n through the
    // reflected polynomial for eight steps.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The checksum that ends a zlib stream. Reducing at each byte keeps both sums below 65521, so that
// each fits its 16-bit half. The single byte 0x61 gives a = 98 and b = 98, hence 0x00620062.
uint32_t adler32(const std::vector<uint8_t>& data)
{
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// PNG and the zlib trailer both store the most significant byte first: 13 becomes 00 00 00 0D.
void bigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Appends length, type, data and CRC. The length counts the data alone while the CRC covers type
// and data, which is why start is taken after the length has been written. Copying four characters
// leaves out the terminator of type.
void chunk(std::vector<uint8_t>& file, const char type[5], const std::vector<uint8_t>& data)
{
    bigEndian(file, uint32_t(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    bigEndian(file, crc32(file.data() + start, file.size() - start));
}

} // namespace

// The pixels are palette indices, row after row from the top. The width is widened before the
// multiplication, so the product is not formed in int.
Canvas::Canvas(int width, int height, std::vector<Colour> palette)
    : width_(width), height_(height), palette_(std::move(palette)), pixels_(std::size_t(width) * height, 0)
{
}

// The other drawing methods reach the pixels through here, so shapes that hang over an edge are
// clipped without an error. The colour is stored as given and has to be an index into the palette.
void Canvas::set(int x, int y, uint8_t colour)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[std::size_t(y) * width_ + x] = colour;
}

// The corners may come in either order and both are painted: x from 2 to 4 covers three columns.
void Canvas::fill(int x0, int y0, int x1, int y1, uint8_t colour)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            set(x, y, colour);
}

// Dashes are counted from the canvas's left edge instead of from the line's start, so those of
// parallel lines stay aligned. With dash 4, columns 0 to 3 are drawn and 4 to 7 left out; dash 0
// gives a solid line.
void Canvas::horizontal(int x0, int x1, int y, uint8_t colour, int dash)
{
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        if (dash == 0 || (x / dash) % 2 == 0)
            set(x, y, colour);
}

// As in horizontal, with the dashes counted from the top edge.
void Canvas::vertical(int x, int y0, int y1, uint8_t colour, int dash)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        if (dash == 0 || (y / dash) % 2 == 0)
            set(x, y, colour);
}

// Draws set pixels only, so the background shows through. A char outside printable ASCII becomes
// '?', which for UTF-8 text means one per byte. That keeps the advance in step with textWidth,
// which counts bytes too.
void Canvas::text(int x, int y, const std::string& text, uint8_t colour, int scale)
{
    for (const char c : text) {
        const char* glyph = glyphs[(c >= ' ' && c <= '~' ? c : '?') - ' '];
        int rows = 7;
        for (const Descender& descender : descenders)
            if (descender.letter == c) {
                // Replaces the seven-row glyph chosen above, because these letters need two rows
                // more.
                glyph = descender.rows;
                rows = 9;
            }
        // A row takes six characters of the string, five pixels and a space. At scale 2, font
        // column 3 covers x + 6 and x + 7.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph[row * 6 + column] == '#')
                    fill(x + column * scale, y + row * scale, x + column * scale + scale - 1, y + row * scale + scale - 1,
                         colour);
        // Five pixels of glyph and one of spacing.
        x += 6 * scale;
    }
}

// Builds the file from the inside out: filtered rows, their deflate stream, the zlib wrapper, then
// the chunks. The canvas is not changed, so drawing can go on afterwards.
std::vector<uint8_t> Canvas::png() const
{
    // Each row is preceded by its filter type, 0 (none).
    std::vector<uint8_t> rows;
    rows.reserve(pixels_.size() + height_);
    for (int y = 0; y < height_; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), pixels_.begin() + std::ptrdiff_t(y) * width_, pixels_.begin() + std::ptrdiff_t(y + 1) * width_);
    }
    std::vector<uint8_t> zlib = {0x78, 0x01}; // deflate, 32 KiB window; 0x7801 is a multiple of 31
    const std::vector<uint8_t> deflated = deflateRuns(rows);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    // The checksum is taken over the uncompressed rows, filter bytes included, because a decoder
    // checks it against what it has inflated.
    bigEndian(zlib, adler32(rows));

    std::vector<uint8_t> header;
    bigEndian(header, uint32_t(width_));
    bigEndian(header, uint32_t(height_));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits per pixel, palette, deflate, no filter choice, no interlace
    std::vector<uint8_t> palette;
    for (const Colour& colour : palette_)
        palette.insert(palette.end(), {colour.red, colour.green, colour.blue});

    // The PNG signature. PNG wants IHDR first, PLTE ahead of IDAT, and IEND, which is empty, at
    // the end.
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(file, "IHDR", header);
    chunk(file, "PLTE", palette);
    chunk(file, "IDAT", zlib);
    chunk(file, "IEND", {});
    return file;
}

} // namespace zevra::plot
