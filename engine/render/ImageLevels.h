#pragma once
// The chain of smaller levels of an RGBA image (each half the size of the one before,
// every pixel the rounded average of 2 x 2, down to 1 x 1), and the file that keeps a
// whole chain ready to upload.  The texture generator writes such a file beside each
// image it draws; the drawing back end then reads it instead of decoding the image and
// making the levels itself, and gets the same pixels.
//
// A level-chain file ("<image>.levels" beside "<image>.png"): the 8 bytes "FKLEVEL1",
// then width, height, the number of levels and the number of the image's own largest
// levels left out as 32-bit little-endian numbers, then the hash (ImageHash) of the image
// file it was made from as a 64-bit one, then every level's RGBA pixels in turn, rows
// bottom first (GL's order).  A chain whose image file has changed since is not taken.  Width and height are those of the first level
// kept: an image never seen at its full size (a far backdrop) is left out at that size,
// and GL, given its next level as the largest, picks the same pixels everywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace eng::image {

constexpr char kLevelsMagic[8] = {'F', 'K', 'L', 'E', 'V', 'E', 'L', '1'};
constexpr size_t kLevelsHeader = 8 + 4 * 4 + 8;

/// A hash of an image file's bytes, eight at a time (a level chain names the file it was
/// made from by it).
inline uint64_t ImageHash(const unsigned char* p, size_t n) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ uint64_t(n);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h ^ (h >> 32);
}

/// The next level of `src` (w x h RGBA) into `out`; its size in `nw` x `nh`.
inline void HalveLevel(const unsigned char* src, int w, int h, std::vector<unsigned char>& out, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    out.resize(size_t(nw) * size_t(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const unsigned char* a = src + (size_t(y0) * size_t(w) + size_t(x0)) * 4;
            const unsigned char* b = src + (size_t(y0) * size_t(w) + size_t(x1)) * 4;
            const unsigned char* c = src + (size_t(y1) * size_t(w) + size_t(x0)) * 4;
            const unsigned char* e = src + (size_t(y1) * size_t(w) + size_t(x1)) * 4;
            unsigned char* o = out.data() + (size_t(y) * size_t(nw) + size_t(x)) * 4;
            for (int k = 0; k < 4; ++k) o[k] = (unsigned char)((a[k] + b[k] + c[k] + e[k] + 2) / 4);
        }
    }
}

/// Number of levels of a w x h image, itself included.
inline int LevelCount(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

/// Bytes of all levels of a w x h image.
inline size_t ChainBytes(int w, int h) {
    size_t n = size_t(w) * size_t(h) * 4;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        n += size_t(w) * size_t(h) * 4;
    }
    return n;
}

/// The level-chain file's name for an image file ("a/b.png" -> "a/b.levels").
inline std::string LevelsFileOf(const std::string& imageFile) {
    const size_t dot = imageFile.find_last_of('.');
    const size_t slash = imageFile.find_last_of('/');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? imageFile.substr(0, dot) : imageFile) + ".levels";
}

/// A whole level-chain file for an image given rows top first (as image files hold them),
/// its `dropped` largest levels left out.
inline std::vector<unsigned char> EncodeLevels(const unsigned char* rgbaTopFirst, int w, int h, uint64_t imageHash,
                                               int dropped = 0) {
    std::vector<unsigned char> level;
    level.reserve(size_t(w) * size_t(h) * 4);
    const size_t row = size_t(w) * 4;
    for (int y = h - 1; y >= 0; --y) level.insert(level.end(), rgbaTopFirst + size_t(y) * row, rgbaTopFirst + size_t(y + 1) * row);
    std::vector<unsigned char> next;
    for (int i = 0; i < dropped && (w > 1 || h > 1); ++i) {
        int nw = 0, nh = 0;
        HalveLevel(level.data(), w, h, next, nw, nh);
        level.swap(next);
        w = nw;
        h = nh;
    }
    std::vector<unsigned char> out(kLevelsHeader);
    std::memcpy(out.data(), kLevelsMagic, 8);
    const uint32_t head[4] = {uint32_t(w), uint32_t(h), uint32_t(LevelCount(w, h)), uint32_t(dropped)};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[8 + size_t(i) * 4 + size_t(b)] = (unsigned char)((head[i] >> (8 * b)) & 0xff);
    for (int b = 0; b < 8; ++b) out[24 + size_t(b)] = (unsigned char)((imageHash >> (8 * b)) & 0xff);
    out.reserve(kLevelsHeader + ChainBytes(w, h));
    out.insert(out.end(), level.begin(), level.end());
    while (w > 1 || h > 1) {
        int nw = 0, nh = 0;
        HalveLevel(level.data(), w, h, next, nw, nh);
        out.insert(out.end(), next.begin(), next.end());
        level.swap(next);
        w = nw;
        h = nh;
    }
    return out;
}

/// Reads a level-chain header (`dropped`: how many of the image's largest levels the
/// file leaves out); false when it is not one or its sizes make no sense.
inline bool DecodeLevelsHeader(const unsigned char* p, size_t n, int& w, int& h, int& levels, int& dropped,
                               uint64_t& imageHash) {
    if (n < kLevelsHeader || std::memcmp(p, kLevelsMagic, 8) != 0) return false;
    uint32_t v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = 0;
        for (int b = 0; b < 4; ++b) v[i] |= uint32_t(p[8 + size_t(i) * 4 + size_t(b)]) << (8 * b);
    }
    if (v[0] == 0 || v[1] == 0 || v[0] > 16384 || v[1] > 16384 || v[3] > 16) return false;
    w = int(v[0]);
    h = int(v[1]);
    levels = int(v[2]);
    dropped = int(v[3]);
    imageHash = 0;
    for (int b = 0; b < 8; ++b) imageHash |= uint64_t(p[24 + size_t(b)]) << (8 * b);
    return levels == LevelCount(w, h);
}

} // namespace eng::image
