// Writes the game's textures as PNG files: the striped pitch with its lines,
// the ball's panels, tiling grass, the goal net, the stadium backdrop, soft
// shapes for shadows, glows and trails, and UI images and icons.
// Deterministic: the same files every build.
//
// usage: fk_gen_textures OUTPUT_DIR [--levels]
//   (writes OUTPUT_DIR/{Textures,UI,Goal}/*.png, and with --levels each one's *.levels)
//
// Image rows are written top first.  The renderer loads them with the bottom row
// at v = 0, so on the engine's Plane(w, d) (u along +x, v along -z) the top of the
// pitch image lies towards -z (the kicker) and its bottom towards +z (behind the goal).
#include "engine/render/ImageLevels.h"
#include "engine/render/TextureAtlas.h"
#include <stb_image_write.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct RGBA { float r, g, b, a; };

struct Image {
    int w, h;
    std::vector<RGBA> px;
    Image(int w_, int h_, RGBA fill = {0, 0, 0, 0}) : w(w_), h(h_), px(size_t(w_) * size_t(h_), fill) {}
    RGBA& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void Blend(int x, int y, RGBA c, float cover) {
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
        RGBA& d = at(x, y);
        float a = c.a * std::min(cover, 1.f);
        float outA = a + d.a * (1 - a);
        if (outA <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
    }
    // The image as PNG, and its level chain (its `dropped` largest levels left out) as
    // `levelsFile` unless that is empty.
    bool Save(const std::string& file, const std::string& levelsFile = {}, int dropped = 0) const {
        std::vector<uint8_t> out(px.size() * 4);
        for (size_t i = 0; i < px.size(); ++i) {
            const RGBA& p = px[i];
            out[i * 4 + 0] = uint8_t(std::clamp(p.r, 0.f, 1.f) * 255.f + 0.5f);
            out[i * 4 + 1] = uint8_t(std::clamp(p.g, 0.f, 1.f) * 255.f + 0.5f);
            out[i * 4 + 2] = uint8_t(std::clamp(p.b, 0.f, 1.f) * 255.f + 0.5f);
            out[i * 4 + 3] = uint8_t(std::clamp(p.a, 0.f, 1.f) * 255.f + 0.5f);
        }
        if (!stbi_write_png(file.c_str(), w, h, 4, out.data(), w * 4)) return false;
        if (levelsFile.empty()) return true;
        // The chain names the image file as written, which the game reads it against.
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return false;
        std::vector<unsigned char> png;
        unsigned char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) png.insert(png.end(), buf, buf + n);
        std::fclose(f);
        const std::vector<unsigned char> chain =
            eng::image::EncodeLevels(out.data(), w, h, eng::image::ImageHash(png.data(), png.size()), dropped);
        f = std::fopen(levelsFile.c_str(), "wb");
        if (!f) return false;
        const bool written = std::fwrite(chain.data(), 1, chain.size(), f) == chain.size();
        return std::fclose(f) == 0 && written;
    }
};

// Cheap value noise, deterministic.
float Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}
float Smooth(float x, float y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// ---- the pitch ----
// A Plane(70, 70) centred at (0, 0, -28): x in [-35, 35], z in [-63, 7]; the goal
// line is z = 0 with the goal's centre at the origin.
constexpr double kPitchW = 70, kPitchD = 70, kPitchCZ = -28;
// The border of plain grass round the image (texels) and its colour, the grass beyond the pitch.
constexpr int kPitchBorder = 4;
constexpr RGBA kPlainGrass{0.19f, 0.47f, 0.17f, 1};

Image Pitch(int size) {
    Image img(size, size);
    const double mpp = kPitchW / size; // metres per pixel
    const double line = 0.12;
    // Distance from (x, z) to the pitch's markings.
    auto seg = [](double px, double pz, double ax, double az, double bx, double bz) {
        double dx = bx - ax, dz = bz - az;
        double t = std::clamp(((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
        return std::hypot(px - (ax + t * dx), pz - (az + t * dz));
    };
    auto markings = [&](double x, double z) {
        double d = 1e9;
        d = std::min(d, seg(x, z, -34, 0, 34, 0));             // goal line
        d = std::min(d, seg(x, z, -34, 0, -34, -63));          // touchlines
        d = std::min(d, seg(x, z, 34, 0, 34, -63));
        d = std::min(d, seg(x, z, -34, -52.5, 34, -52.5));     // halfway line
        for (double s : {-1.0, 1.0}) {
            d = std::min(d, seg(x, z, s * 20.16, 0, s * 20.16, -16.5)); // penalty area
            d = std::min(d, seg(x, z, s * 9.16, 0, s * 9.16, -5.5));    // goal area
        }
        d = std::min(d, seg(x, z, -20.16, -16.5, 20.16, -16.5));
        d = std::min(d, seg(x, z, -9.16, -5.5, 9.16, -5.5));
        // Penalty arc outside the area, centre circle, corner arcs.
        double arc = std::fabs(std::hypot(x, z + 11) - 9.15);
        if (z < -16.5) d = std::min(d, arc);
        d = std::min(d, std::fabs(std::hypot(x, z + 52.5) - 9.15));
        for (double s : {-1.0, 1.0}) {
            double c = std::fabs(std::hypot(x - s * 34, z) - 1.0);
            if (s * x < 34 && z < 0) d = std::min(d, c);
        }
        // Spots (filled).
        d = std::min(d, std::max(0.0, std::hypot(x, z + 11) - 0.11 + line / 2));
        d = std::min(d, std::max(0.0, std::hypot(x, z + 52.5) - 0.15 + line / 2));
        return d;
    };
    for (int py = 0; py < size; ++py) {
        const double z = kPitchCZ - kPitchD / 2 + (py + 0.5) * (kPitchD / size);
        for (int px = 0; px < size; ++px) {
            const double x = -kPitchW / 2 + (px + 0.5) * mpp;
            // Mowing stripes 5.5 m wide across the pitch, parallel to the goal line.
            const int band = int(std::floor(-z / 5.5));
            const bool light = (band & 1) == 0;
            float n = 0.65f * Smooth(float(px) * 0.03f, float(py) * 0.03f, 3) + 0.35f * Smooth(float(px) * 0.3f, float(py) * 0.3f, 5);
            float k = (light ? 1.0f : 0.86f) * (0.92f + 0.16f * n);
            RGBA c{0.22f * k, 0.56f * k, 0.20f * k, 1};
            const bool outside = x < -34 || x > 34 || z > 0;
            if (outside) { c.r *= 0.9f; c.g *= 0.9f; c.b *= 0.9f; }
            // Anti-aliased white lines.
            double d = markings(x, z);
            float cover = float(std::clamp((line / 2 - d) / mpp + 0.5, 0.0, 1.0));
            if (cover > 0) {
                c.r += (0.95f - c.r) * cover;
                c.g += (0.97f - c.g) * cover;
                c.b += (0.95f - c.b) * cover;
            }
            // The outer texels are the plain grass the ground round the pitch shows (it
            // samples one of them), so the pitch's edge meets it without a seam.
            if (std::min({px, py, size - 1 - px, size - 1 - py}) < kPitchBorder) c = kPlainGrass;
            img.at(px, py) = c;
        }
    }
    return img;
}

Image Grass(int size) { // tiles seamlessly: noise on a torus of the image's period
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float n = 0;
            // Wrap the noise lattice so opposite edges match.
            const int period = 16;
            float fx = float(x) / size * period, fy = float(y) / size * period;
            int xi = int(fx), yi = int(fy);
            float tx = fx - xi, ty = fy - yi;
            tx = tx * tx * (3 - 2 * tx);
            ty = ty * ty * (3 - 2 * ty);
            auto H = [&](int a, int b) { return Hash(a % period, b % period, 7); };
            n = H(xi, yi) * (1 - tx) * (1 - ty) + H(xi + 1, yi) * tx * (1 - ty) + H(xi, yi + 1) * (1 - tx) * ty +
                H(xi + 1, yi + 1) * tx * ty;
            float k = 0.85f + 0.2f * n + 0.1f * Hash(x, y, 9);
            img.at(x, y) = {0.22f * k, 0.55f * k, 0.2f * k, 1};
        }
    return img;
}

// ---- the ball: a truncated icosahedron (12 black pentagons, white hexagons, seams) ----
Image Ball(int w, int h) {
    Image img(w, h);
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<double, 3>> pent = {
        {0, 1, phi}, {0, -1, phi}, {0, 1, -phi}, {0, -1, -phi}, {1, phi, 0}, {-1, phi, 0},
        {1, -phi, 0}, {-1, -phi, 0}, {phi, 0, 1}, {-phi, 0, 1}, {phi, 0, -1}, {-phi, 0, -1}};
    for (auto& p : pent) { double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); for (auto& v : p) v /= l; }
    // Hexagon centres: the icosahedron's face centres (three mutually adjacent vertices).
    std::vector<std::array<double, 3>> hex;
    const double adj = 1.1; // vertex distance on the unit icosahedron is ~1.05
    for (size_t a = 0; a < 12; ++a)
        for (size_t b = a + 1; b < 12; ++b)
            for (size_t c = b + 1; c < 12; ++c) {
                auto dist = [&](size_t i, size_t j) {
                    double s = 0; for (int k = 0; k < 3; ++k) s += (pent[i][k] - pent[j][k]) * (pent[i][k] - pent[j][k]);
                    return std::sqrt(s);
                };
                if (dist(a, b) < adj && dist(b, c) < adj && dist(a, c) < adj) {
                    std::array<double, 3> m{};
                    for (int k = 0; k < 3; ++k) m[k] = pent[a][k] + pent[b][k] + pent[c][k];
                    double l = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
                    for (auto& v : m) v /= l;
                    hex.push_back(m);
                }
            }
    for (int py = 0; py < h; ++py) {
        const double v = 1.0 - (py + 0.5) / h; // bottom row is v = 0
        const double theta = kPi * v;
        const double y = -std::cos(theta), r = std::sin(theta);
        for (int px = 0; px < w; ++px) {
            const double a = 2 * kPi * (px + 0.5) / w;
            const double d[3] = {std::sin(a) * r, y, std::cos(a) * r};
            // The two nearest panel centres, weighted so pentagons are a little smaller than hexagons.
            double best = -2, second = -2;
            bool bestPent = false;
            auto consider = [&](const std::array<double, 3>& c, bool isPent) {
                double dot = c[0] * d[0] + c[1] * d[1] + c[2] * d[2];
                double ang = std::acos(std::clamp(dot, -1.0, 1.0)) * (isPent ? 1.12 : 1.0);
                double score = -ang;
                if (score > best) { second = best; best = score; bestPent = isPent; }
                else if (score > second) second = score;
            };
            for (auto& c : pent) consider(c, true);
            for (auto& c : hex) consider(c, false);
            const double edge = best - second; // 0 on a seam
            float base = bestPent ? 0.08f : 0.96f;
            float seam = float(std::clamp(edge / 0.02, 0.0, 1.0));
            float k = base * (0.6f + 0.4f * seam);
            img.at(px, py) = {k, k, bestPent ? k * 1.05f : k * 0.98f, 1};
        }
    }
    return img;
}

Image Net(int w, int h, int cellsX, int cellsY) { // white cords on transparency
    Image img(w, h);
    const float cw = float(w) / cellsX, ch = float(h) / cellsY, cord = 2.2f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = std::fabs(std::fmod(float(x) + cw / 2, cw) - cw / 2);
            float dy = std::fabs(std::fmod(float(y) + ch / 2, ch) - ch / 2);
            float d = std::min(dx, dy);
            float cover = std::clamp(cord / 2 - d + 0.5f, 0.f, 1.f);
            img.at(x, y) = {0.97f, 0.97f, 0.97f, 0.95f * cover};
        }
    return img;
}

// Stands behind the goal: sky, roof, tiers of spectators, advertising boards.
Image Stadium(int w, int h) {
    Image img(w, h);
    const RGBA kits[] = {{0.85f, 0.1f, 0.1f, 1}, {0.1f, 0.2f, 0.75f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.95f, 0.8f, 0.1f, 1},
                         {0.1f, 0.55f, 0.2f, 1}, {0.15f, 0.15f, 0.15f, 1}, {0.9f, 0.45f, 0.1f, 1}, {0.55f, 0.2f, 0.6f, 1}};
    const RGBA boards[] = {{0.05f, 0.35f, 0.85f, 1}, {0.9f, 0.15f, 0.15f, 1}, {0.98f, 0.8f, 0.05f, 1}, {0.1f, 0.65f, 0.3f, 1}};
    const int skyEnd = h * 18 / 100, roofEnd = h * 26 / 100, boardStart = h * 86 / 100;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c;
            if (y < skyEnd) {
                float t = float(y) / float(skyEnd);
                c = {0.35f + 0.3f * t, 0.55f + 0.25f * t, 0.85f + 0.1f * t, 1};
            } else if (y < roofEnd) {
                float t = float(y - skyEnd) / float(roofEnd - skyEnd);
                c = {0.25f - 0.1f * t, 0.27f - 0.1f * t, 0.3f - 0.1f * t, 1};
                if ((x / 64) % 2 == 0 && t > 0.7f) c = {0.95f, 0.95f, 0.85f, 1}; // floodlights under the roof
            } else if (y < boardStart) {
                // Rows of seats with a spectator in most; a walkway every tier.
                const int rowH = std::max(4, h / 96), seatW = std::max(3, w / 700);
                const int row = (y - roofEnd) / rowH, seat = x / seatW;
                const int inRow = (y - roofEnd) % rowH;
                float shade = 0.55f + 0.45f * float(y - roofEnd) / float(boardStart - roofEnd);
                if (row % 9 == 8) {
                    c = {0.45f * shade, 0.45f * shade, 0.48f * shade, 1};
                } else if (Hash(seat, row, 11) < 0.85f && inRow < rowH - 1) {
                    const RGBA& k = kits[int(Hash(seat, row, 13) * 8) % 8];
                    float face = inRow < rowH / 3 ? 1.f : 0.f;
                    RGBA skin{0.85f, 0.65f, 0.5f, 1};
                    c = face ? skin : k;
                    // Muted and varied, so the stands read as a crowd rather than confetti.
                    float v = (0.55f + 0.35f * Hash(seat, row, 17)) * shade;
                    c.r = (c.r * 0.7f + 0.12f) * v; c.g = (c.g * 0.7f + 0.12f) * v; c.b = (c.b * 0.7f + 0.14f) * v;
                } else {
                    c = {0.2f * shade, 0.2f * shade, 0.25f * shade, 1};
                }
            } else {
                const int boardW = w / 12;
                const RGBA& b = boards[(x / boardW) % 4];
                float stripe = ((x % boardW) > boardW / 6 && (x % boardW) < boardW * 5 / 6 &&
                                (y - boardStart) > (h - boardStart) / 3 && (y - boardStart) < (h - boardStart) * 2 / 3)
                                   ? 1.f : 0.f;
                c = stripe ? RGBA{0.97f, 0.97f, 0.97f, 1} : b;
            }
            img.at(x, y) = c;
        }
    return img;
}

// A 5x7 capital font for painted lettering (ad boards, banners), one row a byte, high bit left.
const uint8_t* Glyph(char c) {
    static const uint8_t kGlyphs[][7] = {
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
        {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, // B
        {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
        {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}, // D
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // E
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, // F
        {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // G
        {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // H
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
        {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, // J
        {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, // K
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
        {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, // N
        {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
        {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, // P
        {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, // Q
        {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, // R
        {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, // S
        {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, // T
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // U
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, // V
        {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, // W
        {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, // X
        {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, // Y
        {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, // Z
    };
    static const uint8_t kDigits[][7] = {
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    };
    static const uint8_t kBlank[7] = {0, 0, 0, 0, 0, 0, 0};
    if (c >= 'A' && c <= 'Z') return kGlyphs[c - 'A'];
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    return kBlank;
}

// Paints `text` in the 5x7 font with its top-left corner at (x, y), each font pixel
// `scale` image pixels wide and `scaleY` tall; each dot is drawn half as wide again so
// the strokes are bold.
void Lettering(Image& img, const std::string& text, float x, float y, float scale, float scaleY, RGBA c) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* g = Glyph(text[i]);
        const float gx = x + float(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(g[row] & (0x10 >> col))) continue;
                const float x0 = gx + float(col) * scale, y0 = y + float(row) * scaleY, dw = scale * 1.5f;
                for (int py = int(y0) - 1; py <= int(y0 + scaleY) + 1; ++py)
                    for (int px = int(x0) - 1; px <= int(x0 + dw) + 1; ++px) {
                        // Coverage of the pixel by the dot's box.
                        const float cx = std::clamp(std::min(float(px) + 1, x0 + dw) - std::max(float(px), x0), 0.f, 1.f);
                        const float cy = std::clamp(std::min(float(py) + 1, y0 + scaleY) - std::max(float(py), y0), 0.f, 1.f);
                        img.Blend(px, py, c, cx * cy);
                    }
            }
    }
}
float LetteringWidth(const std::string& text, float scale) { return (float(text.size()) * 6 - 0.5f) * scale; }

// ---- the crowd and the advertising boards ----

// Signed distance to a rounded box of half sizes (hx, hy) and corner radius r.
float RoundRectDist(float x, float y, float hx, float hy, float r) {
    const float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// The stands without their people: steps and empty seats, tiling both ways like the crowd
// texture (32 seats by 16 rows).  The spectators stand on it as cards of their own.
Image Seats(int w, int h) {
    Image img(w, h);
    const int seats = 32, rows = 16;
    const float cw = float(w) / seats, ch = float(h) / rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fy = std::fmod(float(y), ch) / ch, fx = std::fmod(float(x), cw) / cw;
            RGBA c = fy > 0.84f ? RGBA{0.3f, 0.3f, 0.33f, 1} : RGBA{0.16f, 0.2f, 0.32f, 1}; // the step, its riser
            if (fy > 0.45f && fy <= 0.84f && fx > 0.12f && fx < 0.88f) c = RGBA{0.12f, 0.3f, 0.55f, 1}; // a seat
            const float k = 0.9f + 0.1f * Hash(x / 4, y / 4, 31);
            img.at(x, y) = {c.r * k, c.g * k, c.b * k, 1};
        }
    return img;
}

// The crowd's cards: `pictures` pictures one above the other, each a card of three rows of six
// seated spectators (3 m by 2 m: each row a step higher behind the one before), the
// last `standing` of them with their arms up.  Alpha tells the drawing what a texel is: 0
// nothing, 0.6 a shirt (its red the shade; the card's own colour goes over it), 1 painted
// (faces, hair, a few shirts of their own colour, scarves).  Rows top first: the first
// picture from the bottom of the image is picture 0.
Image Spectators(int w, int pictures, int standing) {
    const int ph = w * 2 / 3; // 3 m wide, 2 m high
    Image img(w, ph * pictures);
    const float ppm = float(w) / 3.0f; // pixels per metre
    const RGBA skins[] = {{0.96f, 0.8f, 0.68f, 1}, {0.85f, 0.65f, 0.5f, 1}, {0.62f, 0.44f, 0.3f, 1}, {0.42f, 0.29f, 0.2f, 1}};
    const RGBA hairs[] = {{0.1f, 0.08f, 0.06f, 1}, {0.35f, 0.22f, 0.1f, 1}, {0.75f, 0.6f, 0.3f, 1}, {0.55f, 0.55f, 0.55f, 1}};
    const RGBA own[] = {{0.95f, 0.95f, 0.95f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.9f, 0.45f, 0.1f, 1}, {0.1f, 0.55f, 0.25f, 1}};
    // Paints over what is there: a shirt texel keeps its mark (alpha 0.6) unless painted over.
    auto put = [&](int x, int y, RGBA c, float cover) {
        if (x < 0 || y < 0 || x >= img.w || y >= img.h || cover <= 0) return;
        RGBA& d = img.at(x, y);
        const float k = std::min(cover, 1.f);
        d.r += (c.r - d.r) * k; d.g += (c.g - d.g) * k; d.b += (c.b - d.b) * k;
        d.a = d.a <= 0 ? c.a * (k > 0.5f ? 1.f : 0.f) : d.a + (c.a - d.a) * (k > 0.5f ? 1.f : 0.f);
    };
    auto box = [&](int pic, float cx, float y0m, float hw, float y1m, float r, RGBA c) { // metres up from the foot
        const float top = float(ph * (pictures - 1 - pic));
        for (int y = int(top + float(ph) - y1m * ppm) - 1; y <= int(top + float(ph) - y0m * ppm) + 1; ++y)
            for (int x = int((cx - hw) * ppm) - 1; x <= int((cx + hw) * ppm) + 1; ++x) {
                if (y < int(top) || y >= int(top) + ph) continue;
                const float px = (float(x) + 0.5f) / ppm, py = (top + float(ph) - float(y) - 0.5f) / ppm;
                const float d = RoundRectDist(px - cx, py - (y0m + y1m) / 2, hw, (y1m - y0m) / 2, r);
                put(x, y, c, std::clamp(-d * ppm + 0.5f, 0.f, 1.f));
            }
    };
    auto disc = [&](int pic, float cx, float cy, float r, RGBA c) { box(pic, cx, cy - r, r, cy + r, r, c); };
    for (int pic = 0; pic < pictures; ++pic) {
        const bool up = pic >= pictures - standing;
        for (int row = 2; row >= 0; --row) // the back row first: the front one covers it
            for (int i = 0; i < 6; ++i) {
                const int id = pic * 18 + row * 6 + i;
                if (!up && Hash(id, 1, 51) < 0.07f) continue; // an empty seat
                const float cx = 0.25f + 0.5f * float(i) + (Hash(id, 2, 52) - 0.5f) * 0.08f;
                const float hips = 0.3f + 0.4f * float(row) + (Hash(id, 3, 53) - 0.5f) * 0.04f;
                const float shoulders = hips + 0.42f + (up ? 0.1f : 0.f);
                const RGBA skin = skins[int(Hash(id, 4, 54) * 4) % 4];
                // A shirt the card colours (its shade in red), or one of its own now and then.
                const float shade = 0.75f + 0.25f * Hash(id, 5, 55);
                RGBA shirt{shade, shade, shade, 0.6f};
                if (Hash(id, 6, 56) < 0.25f) shirt = own[int(Hash(id, 7, 57) * 4) % 4];
                if (up || Hash(id, 8, 58) < 0.1f)
                    for (float s : {-1.f, 1.f}) { // arms up, hands above the head
                        box(pic, cx + s * 0.17f, shoulders - 0.05f, 0.045f, shoulders + 0.42f, 0.04f, shirt);
                        disc(pic, cx + s * 0.17f, shoulders + 0.45f, 0.05f, skin);
                    }
                box(pic, cx, hips, 0.17f, shoulders, 0.09f, shirt);
                disc(pic, cx, shoulders + 0.14f, 0.11f, skin);
                if (Hash(id, 9, 59) < 0.8f) box(pic, cx, shoulders + 0.19f, 0.1f, shoulders + 0.26f, 0.05f, hairs[int(Hash(id, 10, 60) * 4) % 4]);
            }
    }
    return img;
}

// The advertising boards: six invented brands on one strip that tiles along the
// perimeter, each on its own panel colour with a round mark before the name.
Image Boards(int w, int h) {
    Image img(w, h);
    struct Brand { const char* name; RGBA back, text, mark; };
    const Brand brands[] = {
        {"KICKFIZZ", {0.9f, 0.12f, 0.12f, 1}, {1, 1, 1, 1}, {1, 0.85f, 0.1f, 1}},
        {"VOLTA BANK", {0.06f, 0.2f, 0.55f, 1}, {1, 1, 1, 1}, {0.3f, 0.8f, 1, 1}},
        {"GOALNET", {0.05f, 0.05f, 0.07f, 1}, {0.3f, 1, 0.4f, 1}, {0.3f, 1, 0.4f, 1}},
        {"SWIFTAIR", {1, 1, 1, 1}, {0.1f, 0.3f, 0.8f, 1}, {0.9f, 0.15f, 0.15f, 1}},
        {"PITCHPRO", {0.1f, 0.5f, 0.2f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"NORDA", {0.98f, 0.78f, 0.05f, 1}, {0.08f, 0.08f, 0.1f, 1}, {0.08f, 0.08f, 0.1f, 1}},
    };
    const int n = int(std::size(brands));
    const float pw = float(w) / float(n);
    for (int i = 0; i < n; ++i) {
        const Brand& b = brands[i];
        const int x0 = int(float(i) * pw), x1 = int(float(i + 1) * pw);
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x) {
                RGBA c = b.back;
                const float t = float(y) / float(h);
                const float v = 1.05f - 0.15f * t; // lit from above
                c.r *= v; c.g *= v; c.b *= v;
                if (x - x0 < 2 || x1 - x < 2) c = {0.1f, 0.1f, 0.1f, 1}; // panel seams
                img.at(x, y) = c;
            }
        const float scale = std::min(float(h) * 0.62f / 7, (pw - float(h) * 1.1f) / LetteringWidth(b.name, 1));
        const float tw = LetteringWidth(b.name, scale), markR = float(h) * 0.26f;
        const float start = float(x0) + (pw - tw - markR * 2.6f) / 2;
        const float cy = float(h) / 2;
        for (int y = int(cy - markR) - 1; y <= int(cy + markR) + 1; ++y)
            for (int x = int(start) - 1; x <= int(start + 2 * markR) + 1; ++x) {
                const float d = std::hypot(float(x) + 0.5f - (start + markR), float(y) + 0.5f - cy);
                img.Blend(x, y, b.mark, std::clamp(markR - d + 0.5f, 0.f, 1.f));
                img.Blend(x, y, b.back, std::clamp(markR * 0.45f - d + 0.5f, 0.f, 1.f));
            }
        Lettering(img, b.name, start + markR * 2.6f, cy - 3.5f * scale, scale, scale, b.text);
    }
    return img;
}

// The menu's backdrop: an evening sky over a stadium's silhouette with its
// floodlight towers and their beams, and a mown pitch running towards the viewer.
Image MenuBackdrop(int w, int h) {
    Image img(w, h);
    const float horizon = float(h) * 0.62f;
    // The pitch at one point (x, y in pixels, fractions allowed), lines included.
    auto pitch = [&](float x, float y) -> RGBA {
        const float fx = x / float(w);
        const float d = (y - horizon) / (float(h) - horizon); // 0 far .. 1 near
        const float depth = 1.f / std::max(0.05f, d);
        const bool stripe = int(depth * 2.2f) % 2 == 0;
        const float g = stripe ? 0.42f : 0.36f;
        RGBA c{0.1f * (0.6f + 0.4f * d), g * (0.6f + 0.4f * d), 0.12f * (0.6f + 0.4f * d), 1};
        // The centre line and circle, in perspective.
        const float px = (fx - 0.5f) * depth;
        if (std::fabs(px) < 0.004f * depth) c = {0.9f, 0.95f, 0.9f, 1};
        const float ex = px / 0.35f, ey = (depth - 3.2f) / 1.1f;
        if (std::fabs(std::hypot(ex, ey) - 1) < 0.02f * depth) c = {0.9f, 0.95f, 0.9f, 1};
        return c;
    };
    constexpr int kSamples = 4; // per side: the lines' edges come out smooth, not stair-stepped
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c;
            if (float(y) < horizon) {
                const float t = float(y) / horizon;
                c = {0.05f + 0.25f * t, 0.08f + 0.22f * t, 0.25f + 0.25f * t, 1}; // deep blue to dusk
            } else {
                c = {0, 0, 0, 1};
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const RGBA p = pitch(float(x) + (float(sx) + 0.5f) / kSamples, std::max(horizon, float(y) + (float(sy) + 0.5f) / kSamples));
                        c.r += p.r / (kSamples * kSamples);
                        c.g += p.g / (kSamples * kSamples);
                        c.b += p.b / (kSamples * kSamples);
                    }
            }
            img.at(x, y) = c;
        }
    // The stands: a dark bowl edge along the horizon, higher at the sides, with lit rows.
    for (int x = 0; x < w; ++x) {
        const float fx = float(x) / float(w);
        const float top = horizon - float(h) * (0.14f + 0.1f * std::pow(std::fabs(fx - 0.5f) * 2, 1.5f));
        for (int y = int(top); y < int(horizon); ++y) {
            const float t = (float(y) - top) / (horizon - top);
            RGBA c{0.06f + 0.05f * t, 0.07f + 0.05f * t, 0.12f + 0.06f * t, 1};
            // Rows of tiny lit faces and shirts.
            if (int(float(y) * 0.5f) % 2 == 0 && Hash(x / 2, y / 2, 41) > 0.55f) {
                const float k = Hash(x / 2, y / 2, 43);
                c = k < 0.4f ? RGBA{0.7f, 0.15f, 0.15f, 1} : k < 0.7f ? RGBA{0.85f, 0.85f, 0.85f, 1} : RGBA{0.2f, 0.3f, 0.7f, 1};
                c.r *= 0.5f + 0.5f * t; c.g *= 0.5f + 0.5f * t; c.b *= 0.5f + 0.5f * t;
            }
            img.at(x, y) = c;
        }
        // The roof line.
        for (int y = int(top) - 4; y < int(top); ++y) img.Blend(x, y, {0.03f, 0.03f, 0.05f, 1}, 1);
    }
    // Floodlight towers with their lamps and soft beams.
    for (float tx : {0.12f, 0.88f}) {
        const float cx = tx * float(w), base = horizon - float(h) * 0.2f, top = float(h) * 0.12f;
        for (int y = int(top); y < int(base); ++y)
            for (int x = int(cx) - 3; x <= int(cx) + 3; ++x) img.Blend(x, y, {0.04f, 0.04f, 0.06f, 1}, 1);
        for (int y = int(top) - 22; y < int(top); ++y)
            for (int x = int(cx) - 40; x <= int(cx) + 40; ++x) {
                const bool lamp = (x - int(cx) + 40) % 10 < 7 && (y - int(top) + 22) % 11 < 8;
                img.Blend(x, y, lamp ? RGBA{1, 0.97f, 0.85f, 1} : RGBA{0.05f, 0.05f, 0.07f, 1}, 1);
            }
        for (int y = int(top); y < int(horizon); ++y)
            for (int x = 0; x < w; ++x) {
                const float dy = (float(y) - top) / (horizon - top);
                const float spread = 30 + dy * float(w) * 0.35f;
                const float dx = std::fabs(float(x) - (cx + (0.5f * float(w) - cx) * dy * 0.8f));
                if (dx < spread) img.Blend(x, y, {1, 0.97f, 0.85f, 1}, 0.10f * (1 - dx / spread) * (1 - dy * 0.5f));
            }
    }
    return img;
}

// A soft round spot: alpha falls from the centre (shadows, glows).
Image Spot(int size, float hardness) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp((1 - r) / (1 - hardness), 0.f, 1.f);
            img.at(x, y) = {1, 1, 1, a * a};
        }
    return img;
}

// A rectangle glowing at its rim and faint inside (highlighted goal areas).
Image AreaGlow(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float ex = std::min(x + 0.5f, size - x - 0.5f) / size, ey = std::min(y + 0.5f, size - y - 0.5f) / size;
            float e = std::min(ex, ey);
            float rim = std::exp(-e * 40.f);
            img.at(x, y) = {1, 1, 1, std::clamp(0.25f + 0.75f * rim, 0.f, 1.f)};
        }
    return img;
}

Image TrailGrad(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float across = 1 - std::fabs((y + 0.5f) / h * 2 - 1);
            img.at(x, y) = {1, 1, 1, across};
        }
    return img;
}

// ---- UI images ----

// Signed distance of a rounded rectangle (half size hx, hy, corner r) at (x, y) from its centre.
float RoundRect(float x, float y, float hx, float hy, float r) {
    float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

void Fill(Image& img, const std::function<float(float, float)>& sdf, RGBA c) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float d = sdf(x + 0.5f - img.w / 2.f, img.h / 2.f - (y + 0.5f));
            img.Blend(x, y, c, std::clamp(0.5f - d, 0.f, 1.f));
        }
}

Image UIButton(int w, int h) { // white, to be tinted by the widget's colour
    Image img(w, h);
    Fill(img, [&](float x, float y) { return RoundRect(x, y, w / 2.f - 2, h / 2.f - 2, h * 0.3f); }, {1, 1, 1, 1});
    Fill(img, [&](float x, float y) { return RoundRect(x, y + h * 0.28f, w / 2.f - 6, h * 0.2f, h * 0.2f); },
         {0.8f, 0.8f, 0.8f, 0.35f});
    return img;
}

Image UIPanel(int size) {
    Image img(size, size);
    Fill(img, [&](float x, float y) { return RoundRect(x, y, size / 2.f - 2, size / 2.f - 2, size * 0.12f); }, {1, 1, 1, 1});
    Fill(img, [&](float x, float y) { return -(RoundRect(x, y, size / 2.f - 10, size / 2.f - 10, size * 0.1f)); },
         {0.7f, 0.7f, 0.7f, 0.6f});
    return img;
}

Image Lock(int size) { // a gold padlock
    Image img(size, size);
    const float s = size;
    Fill(img, [&](float x, float y) {
        float ring = std::fabs(std::hypot(x, y - s * 0.08f) - s * 0.2f) - s * 0.055f;
        return y > s * 0.08f ? ring : std::max(ring, std::fabs(x) > s * 0.2f + s * 0.055f ? 1.f : ring);
    }, {0.75f, 0.75f, 0.78f, 1});
    Fill(img, [&](float x, float y) { return RoundRect(x, y + s * 0.17f, s * 0.32f, s * 0.24f, s * 0.06f); },
         {0.95f, 0.72f, 0.15f, 1});
    Fill(img, [&](float x, float y) { return std::min(std::hypot(x, y + s * 0.12f) - s * 0.06f,
                                                      RoundRect(x, y + s * 0.24f, s * 0.025f, s * 0.08f, s * 0.02f)); },
         {0.35f, 0.22f, 0.05f, 1});
    return img;
}

Image Coin(int size) {
    Image img(size, size);
    const float s = size;
    Fill(img, [&](float x, float y) { return std::hypot(x, y) - s * 0.46f; }, {0.8f, 0.55f, 0.05f, 1});
    Fill(img, [&](float x, float y) { return std::hypot(x, y) - s * 0.38f; }, {1.0f, 0.82f, 0.2f, 1});
    Fill(img, [&](float x, float y) { // a star stamped in the middle
        float a = std::atan2(y, x), r = std::hypot(x, y);
        float k = std::cos(2.5f * a + float(kPi) / 2 * 0) * 0.5f + 0.5f;
        return r - s * (0.12f + 0.1f * std::pow(std::fabs(std::cos(2.5f * (a - float(kPi) / 2))), 3.f)) - 0 * k;
    }, {0.85f, 0.6f, 0.08f, 1});
    return img;
}

Image Star(int size) {
    Image img(size, size);
    const float s = size;
    Fill(img, [&](float x, float y) {
        float a = std::atan2(y, x) - float(kPi) / 2, r = std::hypot(x, y);
        float k = std::fabs(std::fmod(a + 10 * float(kPi), 2 * float(kPi) / 5) - float(kPi) / 5) / (float(kPi) / 5);
        return r - s * (0.2f + 0.26f * (1 - k));
    }, {1.0f, 0.85f, 0.15f, 1});
    return img;
}

Image BallIcon(int size) {
    Image ball = Ball(256, 128);
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = 1 - (y + 0.5f) / size * 2;
            float r = std::hypot(dx, dy);
            if (r > 0.95f) continue;
            float dz = std::sqrt(std::max(0.f, 1 - dx * dx - dy * dy));
            float a = std::atan2(dx, dz), th = std::acos(std::clamp(-dy, -1.f, 1.f));
            int u = int((a / (2 * kPi) + 0.5) * 255) % 256, v = std::clamp(int((1 - th / kPi) * 127), 0, 127);
            RGBA c = ball.at(u, v);
            float light = 0.6f + 0.4f * dz;
            c.r *= light; c.g *= light; c.b *= light;
            img.Blend(x, y, c, std::clamp((0.95f - r) * size / 2, 0.f, 1.f));
        }
    return img;
}


// ---- icons: white on clear, tinted by the widget; drawn as distance fields ----

float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    return std::hypot(px - dx * t, py - dy * t) - r;
}
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    auto edge = [&](float x0, float y0, float x1, float y1) {
        const float ex = x1 - x0, ey = y1 - y0, l = std::hypot(ex, ey);
        return ((x - x0) * ey - (y - y0) * ex) / l;
    };
    float e = std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
    // Wound either way round.
    float f = std::max({-edge(ax, ay, bx, by), -edge(bx, by, cx, cy), -edge(cx, cy, ax, ay)});
    return std::min(e, f);
}
// A five-pointed star, one point up: distance to its outline, negative inside.
float StarShape(float x, float y, float outer, float inner) {
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const float a = float(kPi) / 2 + float(i) * float(kPi) / 5, r = i % 2 ? inner : outer;
        vx[i] = r * std::cos(a);
        vy[i] = r * std::sin(a);
    }
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        d = std::min(d, Segment(x, y, vx[j], vy[j], vx[i], vy[i], 0));
        if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
    }
    return inside ? -d : d;
}

Image Icon(int size, const std::function<float(float, float)>& sdf) {
    Image img(size, size);
    const float k = float(size) / 128.f; // shapes are written for 128 px
    Fill(img, [&](float x, float y) { return sdf(x / k, y / k) * k; }, {1, 1, 1, 1});
    return img;
}

std::function<float(float, float)> IconShape(const std::string& name) {
    if (name == "play") return [](float x, float y) { return Triangle(x, y, -26, 38, -26, -38, 40, 0) - 4; };
    if (name == "next") return [](float x, float y) {
        return std::min(Triangle(x, y, -40, 34, -40, -34, 6, 0), Triangle(x, y, 0, 34, 0, -34, 46, 0)) - 3; };
    if (name == "back") return [](float x, float y) {
        return std::min({Segment(x, y, -36, 0, 36, 0, 9), Segment(x, y, -36, 0, -6, 30, 9), Segment(x, y, -36, 0, -6, -30, 9)}); };
    if (name == "home") return [](float x, float y) {
        const float roof = Triangle(x, y, -48, 6, 48, 6, 0, 48);
        const float body = RoundRect(x, y + 22, 32, 28, 4);
        const float door = RoundRect(x, y + 36, 10, 15, 3);
        return std::max(std::min(roof, body), -door); };
    if (name == "replay") return [](float x, float y) {
        const float a = std::atan2(y, x);
        const float ring = std::fabs(std::hypot(x, y) - 34) - 8;
        const float gap = (a > 0.2f && a < 1.3f) ? 1.f : -1.f; // an opening at the top right
        return std::min(gap > 0 ? std::max(ring, 12.f) : ring, Triangle(x, y, 16, 44, 44, 18, 46, 52)); };
    if (name == "pause") return [](float x, float y) { return std::min(RoundRect(x + 18, y, 11, 38, 4), RoundRect(x - 18, y, 11, 38, 4)); };
    if (name == "settings") return [](float x, float y) { // a gear
        const float a = std::atan2(y, x), r = std::hypot(x, y);
        const float teeth = 0.5f + 0.5f * std::tanh(6 * std::cos(8 * a));
        const float gear = r - (36 + 12 * teeth);
        return std::max(gear, -(r - 15)); };
    if (name == "store") return [](float x, float y) { // a shopping bag
        const float bag = RoundRect(x, y + 12, 40, 34, 7);
        const float handle = std::max(std::fabs(std::hypot(x, y - 22) - 20) - 6, -(y - 22));
        return std::min(bag, handle); };
    if (name == "exit") return [](float x, float y) { return std::min(Segment(x, y, -32, -32, 32, 32, 10), Segment(x, y, -32, 32, 32, -32, 10)); };
    if (name == "check") return [](float x, float y) { return std::min(Segment(x, y, -38, 2, -10, -28, 10), Segment(x, y, -10, -28, 40, 30, 10)); };
    if (name == "star") return [](float x, float y) { return StarShape(x, y, 56, 24); };
    if (name == "star_empty") return [](float x, float y) { return std::fabs(StarShape(x, y, 52, 22)) - 5; };
    if (name == "video") return [](float x, float y) {
        return std::max(RoundRect(x, y, 52, 38, 10), -(Triangle(x, y, -14, 20, -14, -20, 20, 0))); };
    if (name == "privacy") return [](float x, float y) { // a shield
        const float top = RoundRect(x, y - 16, 40, 28, 6);
        const float tip = Triangle(x, y, -40, -10, 40, -10, 0, -52);
        return std::min(top, tip); };
    if (name == "more") return [](float x, float y) {
        float d = 1e9f;
        for (float cx : {-26.f, 26.f}) for (float cy : {-26.f, 26.f}) d = std::min(d, RoundRect(x - cx, y - cy, 18, 18, 6));
        return d; };
    if (name == "noads") return [](float x, float y) {
        const float ring = std::fabs(std::hypot(x, y) - 44) - 8;
        return std::min(ring, Segment(x, y, -30, -30, 30, 30, 8)); };
    if (name == "wall") return [](float x, float y) { // three players side by side
        float d = 1e9f;
        for (float cx : {-34.f, 0.f, 34.f}) {
            d = std::min(d, std::hypot(x - cx, y - 30) - 11);
            d = std::min(d, RoundRect(x - cx, y + 14, 14, 28, 6));
        }
        return d; };
    if (name == "goal") return [](float x, float y) { // a goal frame
        return std::min({Segment(x, y, -50, -36, -50, 34, 6), Segment(x, y, 50, -36, 50, 34, 6), Segment(x, y, -50, 34, 50, 34, 6)}); };
    if (name == "dot") return [](float x, float y) { return std::hypot(x, y) - 56; };
    return [](float x, float y) { return std::hypot(x, y) - 40; };
}

// A mode's tile picture: a small view of its scene from the kicker's side at dusk.
// `kind`: 0 the free kick (ball, wall, keeper), 1 the duel (two kickers), 2 the
// keeper (gloves before the goal), 3 the demo (the ball's curving flight).
Image ModeArt(int w, int h, int kind) {
    Image img(w, h);
    const float horizon = float(h) * 0.42f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c;
            if (float(y) < horizon) {
                const float t = float(y) / horizon;
                c = {0.08f + 0.2f * t, 0.12f + 0.2f * t, 0.3f + 0.2f * t, 1};
            } else {
                const float d = (float(y) - horizon) / (float(h) - horizon);
                const bool stripe = int(1.f / std::max(0.05f, d) * 2.2f) % 2 == 0;
                const float g = stripe ? 0.5f : 0.43f;
                c = {0.12f * (0.6f + 0.4f * d), g * (0.6f + 0.4f * d), 0.14f * (0.6f + 0.4f * d), 1};
            }
            img.at(x, y) = c;
        }
    const float W = float(w), H = float(h);
    // Positions as fractions of the picture; y down from the top, as the image rows run.
    auto at = [&](float fx, float fy) { return std::pair<float, float>{(fx - 0.5f) * W, (0.5f - fy) * H}; };
    auto shape = [&](const std::function<float(float, float)>& sdf, RGBA c) { Fill(img, sdf, c); };
    const RGBA white{0.95f, 0.97f, 0.95f, 1}, shirt{0.85f, 0.15f, 0.15f, 1}, keeper{0.95f, 0.75f, 0.1f, 1};
    // The goal on the horizon.
    const std::pair<float, float> gxgy = at(0.5f, 0.42f);
    const float gx = gxgy.first, gy = gxgy.second;
    shape([&](float x, float y) {
        return std::min({Segment(x, y, gx - W * 0.22f, gy, gx - W * 0.22f, gy + H * 0.2f, W * 0.012f),
                         Segment(x, y, gx + W * 0.22f, gy, gx + W * 0.22f, gy + H * 0.2f, W * 0.012f),
                         Segment(x, y, gx - W * 0.22f, gy + H * 0.2f, gx + W * 0.22f, gy + H * 0.2f, W * 0.012f)}); }, white);
    shape([&](float x, float y) { return RoundRect(x - gx, y - gy - H * 0.1f, W * 0.21f, H * 0.095f, 2); }, {1, 1, 1, 0.12f});
    auto figure = [&](float fx, float fy, float k, RGBA c) {
        const std::pair<float, float> pxpy = at(fx, fy);
        const float px = pxpy.first, py = pxpy.second;
        shape([&](float x, float y) { return std::min(std::hypot(x - px, y - py - H * 0.1f * k) - H * 0.03f * k,
                                                      RoundRect(x - px, y - py - H * 0.04f * k, W * 0.03f * k, H * 0.05f * k, 3)); }, c);
    };
    auto ball = [&](float fx, float fy, float k) {
        const std::pair<float, float> pxpy = at(fx, fy);
        const float px = pxpy.first, py = pxpy.second;
        shape([&](float x, float y) { return std::hypot(x - px, y - py) - W * 0.045f * k; }, white);
        shape([&](float x, float y) { return std::hypot(x - px, y - py) - W * 0.016f * k; }, {0.1f, 0.1f, 0.1f, 1});
    };
    switch (kind) {
    case 0:
        figure(0.5f, 0.5f, 0.9f, keeper);
        for (float fx : {0.36f, 0.43f, 0.5f}) figure(fx, 0.62f, 1.1f, shirt);
        ball(0.55f, 0.86f, 1.2f);
        break;
    case 1:
        figure(0.5f, 0.5f, 0.9f, keeper);
        figure(0.3f, 0.82f, 1.5f, shirt);
        figure(0.72f, 0.82f, 1.5f, {0.15f, 0.35f, 0.85f, 1});
        ball(0.5f, 0.88f, 1.1f);
        break;
    case 2: {
        figure(0.5f, 0.56f, 1.5f, keeper);
        for (float side : {-1.f, 1.f}) { // the gloves, up and wide
            const std::pair<float, float> pxpy = at(0.5f + side * 0.16f, 0.44f);
            const float px = pxpy.first, py = pxpy.second;
            shape([&](float x, float y) { return RoundRect(x - px, y - py, W * 0.04f, H * 0.05f, 6); }, {0.95f, 0.95f, 0.95f, 1});
        }
        ball(0.66f, 0.34f, 0.9f);
        break;
    }
    default: { // the ball's curve as a dotted line
        for (int i = 0; i < 9; ++i) {
            const float t = float(i) / 8.f;
            const float fx = 0.3f + 0.25f * t + 0.18f * std::sin(t * float(kPi));
            const float fy = 0.9f - 0.45f * t;
            const std::pair<float, float> pxpy = at(fx, fy);
            const float px = pxpy.first, py = pxpy.second;
            shape([&](float x, float y) { return std::hypot(x - px, y - py) - W * 0.012f; }, {1, 1, 1, 0.8f});
        }
        figure(0.5f, 0.5f, 0.9f, keeper);
        ball(0.3f, 0.9f, 1.2f);
        break;
    }
    }
    return img;
}

// A star burst: rays round a disc (the goal pictures).
Image Burst(int size, RGBA inner, RGBA rays, int count) {
    Image img(size, size);
    const float s = float(size);
    Fill(img, [&](float x, float y) {
        float a = std::atan2(y, x), r = std::hypot(x, y);
        float k = 0.5f + 0.5f * std::cos(a * float(count));
        return r - s * (0.28f + 0.2f * k * k);
    }, rays);
    Fill(img, [&](float x, float y) { return std::hypot(x, y) - s * 0.26f; }, inner);
    Fill(img, [&](float x, float y) { return std::fabs(std::hypot(x, y) - s * 0.2f) - s * 0.02f; }, {1, 1, 1, 1});
    return img;
}

// The stadium's atlas: the images the stands and boards are drawn with, packed into one
// (engine/render/TextureAtlas.h) with gutters of 16 texels, filled by wrapping each image
// along the axes it repeats in, else by its edge.  `images` are named by their resource paths.
struct AtlasImage { const char* name; Image img; bool wrapU, wrapV; };
Image PackAtlas(const std::vector<AtlasImage>& images, eng::atlas::Layout& layout) {
    std::vector<eng::atlas::Tile> tiles;
    for (const AtlasImage& a : images) tiles.push_back({a.name, 0, 0, a.img.w, a.img.h, a.wrapU, a.wrapV});
    int widest = 0;
    for (const auto& t : tiles) widest = std::max(widest, t.w);
    eng::atlas::Pack(tiles, 16, 16, widest, layout);
    Image out(layout.width, layout.height, {0, 0, 0, 1});
    const int g = layout.gutter;
    for (const eng::atlas::Tile& t : layout.tiles) {
        const Image* src = nullptr;
        for (const AtlasImage& a : images)
            if (t.name == a.name) src = &a.img;
        for (int y = t.y - g; y < t.y + t.h + g; ++y)
            for (int x = t.x - g; x < t.x + t.w + g; ++x) {
                int sx = 0, sy = 0;
                eng::atlas::GutterSource(t, x, y, sx, sy);
                if (x >= 0 && y >= 0 && x < out.w && y < out.h) out.at(x, y) = src->px[size_t(sy) * size_t(src->w) + size_t(sx)];
            }
    }
    return out;
}

// The image one level down (as the game would show a level chain that leaves its largest out).
Image Halved(const Image& img) {
    Image out(std::max(1, img.w / 2), std::max(1, img.h / 2));
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            RGBA s{0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const RGBA& p = img.px[size_t(std::min(2 * y + k / 2, img.h - 1)) * size_t(img.w) + size_t(std::min(2 * x + k % 2, img.w - 1))];
                s.r += p.r / 4; s.g += p.g / 4; s.b += p.b / 4; s.a += p.a / 4;
            }
            out.at(x, y) = s;
        }
    return out;
}

} // namespace

const char* const kIcons[] = {"play", "next", "back", "home", "replay", "pause", "settings", "store", "exit",
                               "check", "star", "star_empty", "video", "privacy", "more", "noads", "wall", "goal", "dot"};

int main(int argc, char** argv) {
    // --levels: every image's level chain beside it too (see ImageLevels.h), for the
    // desktop game; the browser draws its textures itself and does without.
    const bool levels = argc == 3 && std::string(argv[2]) == "--levels";
    if (argc != 2 && !levels) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [--levels]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Each image with the number of its largest levels its level chain leaves out: the
    // stadium backdrop, the advertising boards and the side nets are never seen at full
    // size on any screen at 540x960 or 1080x1920 (a marked full-size level changes no
    // screenshot), so the game keeps them from the next level down.
    struct Entry { const char* name; std::function<Image()> make; int dropped = 0; };
    const Entry images[] = {
        {"Textures/pitch", [] { return Pitch(1024); }},
        {"Textures/grass", [] { return Grass(512); }},
        {"Textures/ball", [] { return Ball(512, 256); }},
        {"Textures/net", [] { return Net(1024, 512, 40, 16); }},
        {"Textures/net_side", [] { return Net(256, 512, 10, 16); }, 1},
        // The match's net: the cords repeat every five meshes across and every one up, so
        // one tile of that holds every texel the whole net would, at every level, in 1/128
        // of its memory (the net's texture coordinates count tiles).
        {"Textures/net_tile", [] { return Net(128, 32, 5, 1); }},
        {"Textures/stadium", [] { return Stadium(2048, 512); }, 1},
        {"Textures/seats", [] { return Seats(512, 256); }},
        {"Textures/spectators", [] { return Spectators(192, 8, 2); }},
        {"Textures/boards", [] { return Boards(2048, 128); }, 1},
        {"Textures/shadow", [] { return Spot(128, 0.2f); }},
        {"Textures/glow", [] { return Spot(128, 0.0f); }},
        {"Textures/area_highlight", [] { return AreaGlow(256); }},
        {"Textures/trail", [] { return TrailGrad(64, 32); }},
        {"UI/button", [] { return UIButton(256, 96); }},
        {"UI/panel", [] { return UIPanel(256); }},
        {"UI/lock", [] { return Lock(256); }},
        {"UI/coin", [] { return Coin(128); }},
        {"UI/star", [] { return Star(128); }},
        {"UI/ball", [] { return BallIcon(128); }},
        {"UI/menu_backdrop", [] { return MenuBackdrop(1024, 576); }},
        {"UI/mode_freekick", [] { return ModeArt(256, 256, 0); }},
        {"UI/mode_duel", [] { return ModeArt(256, 256, 1); }},
        {"UI/mode_keeper", [] { return ModeArt(256, 256, 2); }},
        {"UI/mode_demo", [] { return ModeArt(256, 256, 3); }},
        {"Goal/center_normal", [] { return Burst(256, {0.1f, 0.55f, 0.95f, 1}, {1, 1, 1, 0.9f}, 8); }},
        {"Goal/center_critical", [] { return Burst(256, {0.95f, 0.2f, 0.1f, 1}, {1, 0.85f, 0.1f, 1}, 12); }},
        {"Goal/goal_icon", [] { return Burst(256, {1, 0.8f, 0.1f, 1}, {1, 1, 0.7f, 0.8f}, 10); }},
    };
    // The icons beside the words on buttons and tiles.
    for (const char* icon : kIcons) {
        const std::string file = dir + "/UI/icon_" + icon + ".png";
        if (!Icon(96, IconShape(icon)).Save(file, levels ? dir + "/UI/icon_" + icon + ".levels" : std::string())) {
            std::fprintf(stderr, "fk_gen_textures: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    {
        // The stands' seats repeat both ways; the boards along the perimeter only (their
        // largest level is never seen: the atlas holds the next one down).
        eng::atlas::Layout layout;
        const Image atlas = PackAtlas({{"Textures/seats", Seats(512, 256), true, true},
                                       {"Textures/boards", Halved(Boards(2048, 128)), true, false}},
                                      layout);
        const std::string file = dir + "/Textures/stadium_atlas";
        std::FILE* f = std::fopen((file + ".atlas").c_str(), "wb");
        const std::string text = eng::atlas::Write(layout);
        const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (!f || std::fclose(f) != 0 || !written || !atlas.Save(file + ".png", levels ? file + ".levels" : std::string())) {
            std::fprintf(stderr, "fk_gen_textures: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    for (const Entry& e : images) {
        const std::string file = dir + "/" + e.name + ".png";
        if (!e.make().Save(file, levels ? dir + "/" + e.name + ".levels" : std::string(), e.dropped)) {
            std::fprintf(stderr, "fk_gen_textures: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
