// SPDX-License-Identifier: BSD-3-Clause
// A small drawing surface for zevra-accuracy's plot: palette pixels, lines, text in a built-in
// 5x7 font, written as a PNG by a self-contained encoder (no image library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevra::plot {

struct Colour {
    uint8_t red, green, blue;
};

class Canvas {
public:
    // Every pixel starts as palette entry 0.
    Canvas(int width, int height, std::vector<Colour> palette);

    int width() const { return width_; }
    int height() const { return height_; }

    void set(int x, int y, uint8_t colour);
    void fill(int x0, int y0, int x1, int y1, uint8_t colour); // inclusive corners
    void horizontal(int x0, int x1, int y, uint8_t colour, int dash = 0);
    void vertical(int x, int y0, int y1, uint8_t colour, int dash = 0);
    // Printable ASCII at (x, y), its top left corner; each font pixel becomes scale x scale. Letters
    // with descenders reach 2 rows below textHeight.
    void text(int x, int y, const std::string& text, uint8_t colour, int scale = 2);
    static int textWidth(const std::string& text, int scale = 2) { return int(text.size()) * 6 * scale; }
    static int textHeight(int scale = 2) { return 7 * scale; }

    // The PNG file: 8-bit palette colour, one deflate stream of runs.
    std::vector<uint8_t> png() const;

private:
    int width_, height_;
    std::vector<Colour> palette_;
    std::vector<uint8_t> pixels_;
};

} // namespace zevra::plot
