#pragma once
// Textures of the OpenGL back end: images decoded (ahead, on threads, for what a frame is
// about to draw) and uploaded with their smaller levels on first use.  Only the drawing
// thread calls these; they need its current GL context.
#include "engine/core/Math.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Texture;
}

namespace eng::gl {

/// What a texture's image is in GL, kept in the texture's backend data.
struct GLTexture {
    uint32_t name = 0; // 0: no image (no file, or it could not be decoded)
    int w = 0, h = 0;
    int levels = 0;
    // A small level of the image kept on the CPU (at most kSmallTexels a side, rows bottom
    // first), for colours read where the image is not drawn (the soft edges' fringes).
    static constexpr int kSmallTexels = 32;
    std::vector<uint8_t> small;
    int smallW = 0, smallH = 0;
    /// The image's colour near `uv` (0..1, wrapping), from its small level; white without one.
    Vec4 ColorAt(Vec2 uv) const;
    // How it is sampled, as the drawing last set it (the upload's: every level, bilinear
    // within one level), so that only a change goes to GL.
    int baseLevel = 0;
    bool point = false;    // nearest texels (Texture::Filter::Point)
    bool oneLevel = false; // the base level only, no level chosen per pixel
    bool trilinear = false; // two levels blended per sample, anisotropic where GL has it
    GLTexture() = default;
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;
    ~GLTexture();
};

/// The texture's GL image, uploading it on first use (tried once: a bad file stays empty).
GLTexture* Upload(Texture& t);

/// Queues the image of a texture not yet uploaded for decoding ahead of its upload; true
/// when it was added (StartDecodes then sets the queue going).
bool QueueDecode(Texture& t);
void StartDecodes();

/// Decodes ahead the main textures of the items (anything with `mat->mainTexture()`)
/// a frame is about to draw, in that order.
template <class Items>
void DecodeAhead(const Items& items) {
    bool added = false;
    for (const auto& it : items)
        if (Texture* t = it.mat->mainTexture().get()) added |= QueueDecode(*t);
    if (added) StartDecodes();
}

/// The most samples along a slant a trilinear texture takes (1 where GL cannot), asked once.
float MaxAnisotropy();

/// GL name of a texture's image, uploading it on first use; 0 without a texture or file.
uint32_t TextureName(const std::shared_ptr<Texture>& t);
/// Pixel size of a texture's image (0 x 0 when it has none).
Vec2 TextureSize(const std::shared_ptr<Texture>& t);
/// Reads a PNG file as RGBA rows, top row first (tests and tools look at screenshots).
bool ReadPng(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba);
/// A texture of white whose alpha is `alpha` (w x h bytes, rows top first as given), sampled
/// linearly without levels (a font atlas): kept in one byte a texel where GL can say "the
/// colour is white, the alpha this byte", else as four.  Its GL name; 0 when GL refuses.
uint32_t UploadAlphaTexture(const uint8_t* alpha, int w, int h);
/// Gives back a texture made by UploadAlphaTexture.
void DeleteTexture(uint32_t name);

} // namespace eng::gl
