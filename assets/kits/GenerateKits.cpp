// Writes the kit textures "Uniform/UniformFootball_<Country>.png" (shirt in the
// country's two colours with a stripe, the cloth's folds shaded into it) and the shirt numbers
// "Numbers/number1.png" (the keeper's) and "number2.png" .. "number21.png" (white digits on
// a clear background).
//
// Usage: fk_gen_kits RESOURCE_DIR
#include <stb_image_write.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Paints 64 by 64 pixel PNGs in memory from two constant tables, one of colours and one of digit
// shapes, and saves them through stb_image_write. The entry point makes both output folders first,
// then runs one loop over the kits and one over the numbers. Each pass hands a full path to a
// writer that fills its own buffer and returns false if the PNG could not be written. The first
// failure ends the run with exit code 1, leaving earlier images on disk.
struct Rgb { uint8_t r, g, b; };
// The table below fills these by position, so swapping shirt and trim here would swap the colours
// of every kit. The name becomes part of the file name.
struct Kit { const char* name; Rgb shirt, trim; };

// Country names exactly as the game's enumeration spells them.
const Kit kKits[] = {
    {"Brazil", {250, 220, 30}, {20, 120, 60}},     {"Croatia", {230, 30, 40}, {245, 245, 245}},
    {"Mexico", {20, 110, 60}, {240, 240, 240}},    {"Cameroon", {20, 130, 60}, {220, 30, 40}},
    {"Spain", {200, 20, 30}, {250, 200, 20}},      {"Netherlands", {250, 120, 20}, {20, 30, 90}},
    {"Chile", {210, 20, 40}, {20, 40, 140}},       {"Australia", {250, 200, 30}, {20, 100, 60}},
    {"Colombia", {250, 210, 20}, {20, 40, 130}},   {"Greece", {240, 240, 245}, {30, 80, 180}},
    {"CoteDivoire", {250, 130, 20}, {20, 140, 70}}, {"Japan", {20, 40, 130}, {240, 240, 240}},
    {"Uruguay", {110, 170, 230}, {20, 20, 30}},    {"CostaRica", {200, 20, 40}, {20, 40, 130}},
    {"England", {245, 245, 245}, {200, 20, 40}},   {"Italy", {30, 90, 200}, {245, 245, 245}},
    {"Switzerland", {215, 20, 30}, {245, 245, 245}}, {"Ecuador", {250, 210, 20}, {20, 50, 140}},
    {"France", {20, 40, 110}, {220, 30, 40}},      {"Honduras", {240, 240, 245}, {30, 90, 190}},
    {"Argentina", {120, 180, 235}, {245, 245, 245}}, {"BosniaAndHerzegovina", {20, 50, 150}, {250, 210, 20}},
    {"Iran", {245, 245, 245}, {20, 140, 60}},      {"Nigeria", {20, 140, 70}, {245, 245, 245}},
    {"Germany", {245, 245, 245}, {20, 20, 20}},    {"Portugal", {170, 20, 40}, {20, 110, 50}},
    {"Ghana", {245, 245, 245}, {20, 20, 20}},      {"USA", {245, 245, 245}, {20, 40, 110}},
    {"Belgium", {200, 20, 30}, {20, 20, 20}},      {"Algeria", {245, 245, 245}, {20, 130, 60}},
    {"Russia", {200, 20, 40}, {245, 245, 245}},    {"Korea", {215, 20, 40}, {20, 40, 120}},
};

// 5x7 digit glyphs, one row per byte, bit 4 the leftmost pixel.
const std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

constexpr int kSize = 64;     // the numbers' images
constexpr int kKitSize = 128; // the kits': room for the folds of the cloth

// How much light the cloth's folds let through at (u, v) in [0, 1]: soft vertical drapes
// that wander a little, creases gathered where a shirt meets the waist and under the arms,
// and a faint weave.  1 is the flat colour.
float Folds(float u, float v) {
    constexpr float kPi = 3.14159265f;
    const float wander = 0.035f * std::sin(v * 2 * kPi * 1.5f + u * 9);
    const float drape = 0.5f + 0.5f * std::sin((u + wander) * 2 * kPi * 7);
    float shade = 1 - 0.17f * drape * drape;
    // Creases low on the cloth, running slantwise from both sides.
    const float low = std::clamp((v - 0.72f) / 0.28f, 0.0f, 1.0f);
    const float crease = 0.5f + 0.5f * std::sin((u * 18 + v * 11) * kPi) * std::sin((u * 14 - v * 9) * kPi);
    shade -= 0.16f * low * crease * crease;
    // Under the arms (the sides of the shirt, high up).
    const float side = std::exp(-std::pow((std::fmod(u + 0.25f, 0.5f) - 0.25f) / 0.05f, 2.0f));
    shade -= 0.12f * side * std::clamp(1 - std::fabs(v - 0.25f) / 0.15f, 0.0f, 1.0f);
    // The weave: a fine, faint check.
    shade += 0.015f * (((int(u * kKitSize) + int(v * kKitSize)) & 1) ? 1.0f : -1.0f);
    return std::clamp(shade, 0.6f, 1.05f);
}

bool WriteKit(const std::string& file, const Kit& k) {
    std::vector<uint8_t> px(kKitSize * kKitSize * 3);
    for (int y = 0; y < kKitSize; ++y)
        for (int x = 0; x < kKitSize; ++x) {
            // A vertical band and a collar in the trim colour.
            const bool trim = (x >= 56 && x < 72) || y < 12;
            const Rgb c = trim ? k.trim : k.shirt;
            const float f = Folds((float(x) + 0.5f) / kKitSize, (float(y) + 0.5f) / kKitSize);
            auto lit = [f](uint8_t v) { return uint8_t(std::clamp(float(v) * f, 0.0f, 255.0f)); };
            uint8_t* p = &px[(y * kKitSize + x) * 3];
            p[0] = lit(c.r); p[1] = lit(c.g); p[2] = lit(c.b);
        }
    return stbi_write_png(file.c_str(), kKitSize, kKitSize, 3, px.data(), kKitSize * 3) != 0;
}

// Draws the digits white, then adds the outline in a second pass. Takes one or two digits: a minus
// sign would index outside kDigits, and three digits would be 68 pixels wide, starting at x -2.
bool WriteNumber(const std::string& file, int n) {
    // Zero alpha is the clear background, and the outline pass also uses it to tell background
    // from digit.
    std::vector<uint8_t> px(kSize * kSize * 4, 0);
    const std::string digits = std::to_string(n);
    const int scale = 4, glyphW = 5 * scale, gap = scale;
    // For "20" the width is 2 * 20 + 4 = 44, so x0 is 10 and y0 is (64 - 28) / 2 = 18.
    const int width = static_cast<int>(digits.size()) * glyphW + (static_cast<int>(digits.size()) - 1) * gap;
    const int x0 = (kSize - width) / 2, y0 = (kSize - 7 * scale) / 2;
    for (size_t d = 0; d < digits.size(); ++d) {
        const auto& g = kDigits[digits[d] - '0'];
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Column 0 tests bit 4, so a row of 0x11 lights columns 0 and 4.
                if (!(g[row] & (0x10 >> col))) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = x0 + static_cast<int>(d) * (glyphW + gap) + col * scale + sx;
                        const int y = y0 + row * scale + sy;
                        uint8_t* p = &px[(y * kSize + x) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
            }
    }
    // A dark edge round the digits, so they read on light kits as on dark ones.
    std::vector<uint8_t> edged = px;
    const int edge = 3;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Reads px while writing edged: testing the copy instead would let fresh outline
            // pixels spawn more, and the edge would spread.
            if (px[(y * kSize + x) * 4 + 3]) continue;
            bool near = false;
            // Both loops must stop at the first hit, because near is reassigned at each step and a
            // later miss would clear it.
            for (int dy = -edge; dy <= edge && !near; ++dy)
                for (int dx = -edge; dx <= edge && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    // The bounds tests come first so that px is not read outside the image, as
                    // with xx = -3 at x = 0.
                    near = xx >= 0 && yy >= 0 && xx < kSize && yy < kSize && px[(yy * kSize + xx) * 4 + 3];
                }
            if (near) {
                uint8_t* p = &edged[(y * kSize + x) * 4];
                p[0] = p[1] = p[2] = 25;
                p[3] = 255;
            }
        }
    px = std::move(edged);
    return stbi_write_png(file.c_str(), kSize, kSize, 4, px.data(), kSize * 4) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    // A folder that already exists is no error, and this overload reports through ec instead of
    // throwing.
    fs::create_directories(root / "Uniform", ec);
    fs::create_directories(root / "Numbers", ec);
    for (const Kit& k : kKits) {
        const std::string file = (root / "Uniform" / (std::string("UniformFootball_") + k.name + ".png")).string();
        if (!WriteKit(file, k)) { std::fprintf(stderr, "fk_gen_kits: cannot write %s\n", file.c_str()); return 1; }
    }
    for (int n = 1; n <= 21; ++n) {
        const std::string file = (root / "Numbers" / ("number" + std::to_string(n) + ".png")).string();
        if (!WriteNumber(file, n)) { std::fprintf(stderr, "fk_gen_kits: cannot write %s\n", file.c_str()); return 1; }
    }
    return 0;
}
