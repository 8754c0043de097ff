#pragma once
// A texture atlas: several images in one, each with a gutter of `gutter` texels round it so
// that filtering and the smaller levels do not take in a neighbour's texels.  The gutter of
// an image that repeats along an axis holds the texels of its other end (the image wraps),
// else its edge texels again.  Every image and gutter starts at a multiple of `align`
// texels and has a size that is one: halving the atlas then halves each image on its own,
// exactly, down to the level where the gutter is one texel wide.
//
// Made at build time (the texture generator packs and writes it); read when a scene merges
// meshes over it.  The layout file ("<atlas>.atlas" beside "<atlas>.png"):
//   atlas WIDTH HEIGHT GUTTER
//   tile NAME X Y W H WRAPU WRAPV      (one a line: the image's texels, rows top first; 0/1)
// Header-only: the generator uses it without the engine.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace eng::atlas {

struct Tile {
    std::string name; ///< the resource path the image stands for ("Textures/seats")
    int x = 0, y = 0; ///< its first texel in the atlas (rows top first)
    int w = 0, h = 0; ///< its size, gutter not counted
    bool wrapU = false, wrapV = false; ///< it repeats along u / v: its gutter wraps
};

struct Layout {
    int width = 0, height = 0, gutter = 0;
    std::vector<Tile> tiles;
    const Tile* Find(const std::string& name) const {
        for (const Tile& t : tiles)
            if (t.name == name) return &t;
        return nullptr;
    }
    /// A texture coordinate of a tile's own image (0..1 across it; v = 0 its bottom row, as
    /// GL samples an image) as one of the atlas.
    void ToAtlas(const Tile& t, float u, float v, float& au, float& av) const {
        au = (float(t.x) + u * float(t.w)) / float(width);
        av = (float(height - t.y - t.h) + v * float(t.h)) / float(height);
    }
};

inline int RoundUp(int v, int to) { return to > 0 ? (v + to - 1) / to * to : v; }

/// Packs the tiles (their names, sizes and wrapping given) in shelves, tallest first, into an
/// atlas no wider than `maxWidth` (widened to the widest tile if need be); their places set in
/// `out`.  False when a size is not positive.
inline bool Pack(std::vector<Tile> tiles, int gutter, int align, int maxWidth, Layout& out) {
    out = {};
    out.gutter = gutter;
    align = std::max(align, 1);
    const int g = RoundUp(gutter, align);
    for (const Tile& t : tiles)
        if (t.w <= 0 || t.h <= 0) return false;
    std::stable_sort(tiles.begin(), tiles.end(), [](const Tile& a, const Tile& b) { return a.h > b.h; });
    int widest = 0;
    for (const Tile& t : tiles) widest = std::max(widest, RoundUp(t.w, align) + 2 * g);
    const int limit = std::max(maxWidth, widest);
    int x = 0, y = 0, shelf = 0;
    for (Tile t : tiles) {
        const int cw = RoundUp(t.w, align) + 2 * g, ch = RoundUp(t.h, align) + 2 * g;
        if (x > 0 && x + cw > limit) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        t.x = x + g;
        t.y = y + g;
        out.width = std::max(out.width, x + cw);
        shelf = std::max(shelf, ch);
        out.height = std::max(out.height, y + ch);
        x += cw;
        out.tiles.push_back(t);
    }
    return true;
}

inline std::string Write(const Layout& l) {
    std::string s = "atlas " + std::to_string(l.width) + " " + std::to_string(l.height) + " " + std::to_string(l.gutter) + "\n";
    for (const Tile& t : l.tiles)
        s += "tile " + t.name + " " + std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.w) + " " +
             std::to_string(t.h) + " " + (t.wrapU ? "1" : "0") + " " + (t.wrapV ? "1" : "0") + "\n";
    return s;
}

/// Reads a layout; false (and `out` empty) when a line does not parse or a tile lies outside.
inline bool Read(const std::string& text, Layout& out) {
    out = {};
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != "atlas" || !(in >> out.width >> out.height >> out.gutter) || out.width <= 0 ||
        out.height <= 0 || out.gutter < 0) {
        out = {};
        return false;
    }
    while (in >> word) {
        Tile t;
        int wu = 0, wv = 0;
        if (word != "tile" || !(in >> t.name >> t.x >> t.y >> t.w >> t.h >> wu >> wv) || t.w <= 0 || t.h <= 0 || t.x < 0 ||
            t.y < 0 || t.x + t.w > out.width || t.y + t.h > out.height) {
            out = {};
            return false;
        }
        t.wrapU = wu != 0;
        t.wrapV = wv != 0;
        out.tiles.push_back(t);
    }
    return true;
}

/// Where, in a tile's own image, the atlas texel (x, y) of its gutter (or of the tile)
/// takes its texel from: the other end for a wrapping axis, else the nearest edge.
inline void GutterSource(const Tile& t, int x, int y, int& sx, int& sy) {
    auto one = [](int v, int size, bool wrap) { return wrap ? ((v % size) + size) % size : std::clamp(v, 0, size - 1); };
    sx = one(x - t.x, t.w, t.wrapU);
    sy = one(y - t.y, t.h, t.wrapV);
}

} // namespace eng::atlas
