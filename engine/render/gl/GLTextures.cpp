#include "engine/render/gl/GLTextures.h"
#include "engine/render/gl/GLState.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/render/ImageLevels.h"
#include "engine/render/Texture.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stb_image.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <future>
#include <unordered_map>

namespace eng::gl {

namespace {

// A level-chain file mapped read-only (see ImageLevels.h); unmapped when it goes.
struct MappedFile {
    void* at = nullptr;
    size_t size = 0;
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
#if !defined(__EMSCRIPTEN__)
        if (at) ::munmap(at, size);
#endif
    }
};

// An image decoded to RGBA, rows top first, or (`chain` set) every level of it ready
// to upload, rows bottom first; empty when the file cannot be read.
struct RawImage {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    std::unique_ptr<MappedFile> file;
    const unsigned char* chain = nullptr;
    int levels = 0;
};

// The whole file in one read; empty when it cannot be read.
std::vector<unsigned char> ReadWhole(const std::string& file) {
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && size < long(INT_MAX)) {
            bytes.resize(size_t(size));
            std::rewind(f);
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(f);
    return bytes;
}

// The file is read whole in one call and decoded from memory.
RawImage LoadRgba(const std::string& file) {
    RawImage img;
    const std::vector<unsigned char> bytes = ReadWhole(file);
    if (bytes.empty()) return img;
    int n = 0;
    img.px.reset(stbi_load_from_memory(bytes.data(), int(bytes.size()), &img.w, &img.h, &n, 4));
    return img;
}

// The level chain the texture generator wrote beside the image, if there is one: `levels`
// names it.
bool HasLevels(const std::string& file, std::string& levels) {
#if !defined(__EMSCRIPTEN__)
    levels = image::LevelsFileOf(file);
    struct stat st {};
    return levels != file && ::stat(levels.c_str(), &st) == 0;
#else
    (void)file;
    (void)levels;
    return false;
#endif
}

// The chain mapped, not read: no decoding, no levels to make and no copy of the pixels
// on the heap; GL reads them straight from the file's pages, which go with the mapping
// once it has them.  Empty when the file is not a whole level chain or was made from
// another image than `imageFile` holds now.
RawImage MapLevels(const std::string& levels, const std::string& imageFile) {
    RawImage img;
#if !defined(__EMSCRIPTEN__)
    const int fd = ::open(levels.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return img;
    struct stat st {};
    auto map = std::make_unique<MappedFile>();
    if (::fstat(fd, &st) == 0 && st.st_size > off_t(image::kLevelsHeader)) {
        void* at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            map->at = at;
            map->size = size_t(st.st_size);
        }
    }
    ::close(fd);
    if (!map->at) return img;
    const auto* bytes = static_cast<const unsigned char*>(map->at);
    int w = 0, h = 0, n = 0, dropped = 0;
    uint64_t madeFrom = 0;
    if (!image::DecodeLevelsHeader(bytes, map->size, w, h, n, dropped, madeFrom) ||
        map->size != image::kLevelsHeader + image::ChainBytes(w, h))
        return img;
    const std::vector<unsigned char> source = ReadWhole(imageFile);
    if (source.empty() || image::ImageHash(source.data(), source.size()) != madeFrom) return img;
    ::madvise(map->at, map->size, MADV_SEQUENTIAL);
    img.w = w;
    img.h = h;
    img.levels = n;
    img.chain = bytes + image::kLevelsHeader;
    img.file = std::move(map);
#else
    (void)levels;
    (void)imageFile;
#endif
    return img;
}

// The image with its levels: the level chain when there is a good one, else decoded.
RawImage LoadImage(const std::string& file) {
    std::string levels;
    if (HasLevels(file, levels)) {
        RawImage img = MapLevels(levels, file);
        if (img.chain) return img;
    }
    return LoadRgba(file);
}

// Whether the context can allocate a texture's levels at once (GL 4.2, GLES 3.0, or
// the extension), asked once.
bool HasTextureStorage() {
    static const int known = [] {
#ifdef FK_GLES
        return 1;
#else
        GLint major = 0, minor = 0, count = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major > 4 || (major == 4 && minor >= 2)) return 1;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (e && std::strcmp(e, "GL_ARB_texture_storage") == 0) return 1;
        }
        return 0;
#endif
    }();
    return known == 1;
}

// A texture's image uploaded with every smaller level, averaged 2 x 2 on the CPU:
// software GL builds them by drawing, which costs far more at the first texture than
// this loop.  Rows bottom first (GL's order; uv (0,0) is the image's bottom-left).
// Each level goes to GL as soon as it is made; only the one the next is made from is
// kept, so a big image costs little more than itself while it loads.  A level chain
// mapped ready (MapLevels) goes up as it is.
void KeepSmall(GLTexture& gt, const unsigned char* rgba, int w, int h) {
    if (!gt.small.empty() || w > GLTexture::kSmallTexels || h > GLTexture::kSmallTexels) return;
    gt.small.assign(rgba, rgba + size_t(w) * size_t(h) * 4);
    gt.smallW = w;
    gt.smallH = h;
}

bool UploadImage(GLTexture& gt, RawImage img) {
    if (img.chain) {
        glGenTextures(1, &gt.name);
        State().BindTexture(gt.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gt.w = img.w;
        gt.h = img.h;
        gt.levels = img.levels;
        int w = img.w, h = img.h;
        size_t at = 0;
        // Storage for every level at once where GL has it: each level then goes straight
        // to its place, not to an image of its own that GL copies into one texture later.
        const bool storage = HasTextureStorage();
        if (storage) glTexStorage2D(GL_TEXTURE_2D, img.levels, GL_RGBA8, w, h);
        for (int level = 0; level < img.levels; ++level) {
            KeepSmall(gt, img.chain + at, w, h);
            if (storage) glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.chain + at);
            else glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.chain + at);
            at += size_t(w) * size_t(h) * 4;
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    } else {
        int w = img.w, h = img.h;
        unsigned char* px = img.px.get();
        if (!px) return false;
        const size_t row = size_t(w) * 4;
        std::vector<unsigned char> level(row);
        for (int y = 0; y < h / 2; ++y) {
            unsigned char* top = px + size_t(y) * row;
            unsigned char* bottom = px + size_t(h - 1 - y) * row;
            std::memcpy(level.data(), top, row);
            std::memcpy(top, bottom, row);
            std::memcpy(bottom, level.data(), row);
        }
        glGenTextures(1, &gt.name);
        State().BindTexture(gt.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        gt.w = w;
        gt.h = h;
        gt.levels = 1;
        std::vector<unsigned char> next;
        const unsigned char* src = px;
        while (w > 1 || h > 1) {
            int nw = 0, nh = 0;
            image::HalveLevel(src, w, h, next, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, gt.levels, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            KeepSmall(gt, next.data(), nw, nh);
            ++gt.levels;
            if (px) {
                img.px.reset();
                px = nullptr;
            }
            level.swap(next);
            src = level.data();
            w = nw;
            h = nh;
        }

    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST); // one mip level per sample: cheaper on software GL
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return true;
}

std::string FileOf(const Texture& t) {
    // A texture named without a file finds its image when the resource exists.
    return t.file().empty() ? FindResourceFile(t.path(), {".png", ".jpg"}) : t.file();
}

// Images a frame is about to draw for the first time, decoded ahead on threads of their
// own (decoding is most of a new scene's first frame) and taken by their upload.  Two at
// a time, in the order they are drawn: more would hold more images at once for little
// more speed.  An image with a level chain has nothing to decode and is mapped when it
// is uploaded instead.  Only the drawing thread touches these; a decode holds nothing but
// its file.
struct DecodeQueue {
    std::unordered_map<std::string, std::future<RawImage>> running;
    std::vector<std::string> waiting;
    void Start() {
#if !defined(__EMSCRIPTEN__)
        while (running.size() < 2 && !waiting.empty()) {
            std::string file = std::move(waiting.front());
            waiting.erase(waiting.begin());
            std::string name = file;
            running.emplace(std::move(file), std::async(std::launch::async, [name] { return LoadImage(name); }));
        }
#endif
    }
    RawImage Take(const std::string& file) {
        RawImage img;
        if (auto it = running.find(file); it != running.end()) {
            img = it->second.get();
            running.erase(it);
        } else {
            waiting.erase(std::remove(waiting.begin(), waiting.end(), file), waiting.end());
            img = LoadImage(file);
        }
        Start();
        return img;
    }
};

DecodeQueue& Decodes() {
    static DecodeQueue q;
    return q;
}

} // namespace

float MaxAnisotropy() {
    // GL_EXT/ARB_texture_filter_anisotropic (core in GL 4.6; WebGL 2 as an extension).
    constexpr GLenum kMaxAnisotropy = 0x84FF;
    // Off for now: on a software GPU 2x cost the flight frame 0.3 ms at 540x960 and 0.8 ms at
    // 1080x1920, more than the crowd; the lines are trilinear.  2 keeps the far centre circle's
    // line whiter, once the ground picks its level from the smaller slope itself.
    static constexpr float kCap = 1;
    static const float known = [] {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        bool has = false;
        for (GLint i = 0; i < count && !has; ++i) {
            const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            has = e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
                        std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0);
        }
        GLfloat most = 1;
        if (has) glGetFloatv(kMaxAnisotropy, &most);
        while (glGetError() != GL_NO_ERROR) {}
        Logf("Renderer: anisotropic filtering {}", has ? fmt::format("up to {}x (used {}x)", most, std::min(most, kCap)) : "not available");
        return std::clamp(float(most), 1.f, kCap);
    }();
    return known;
}

Vec4 GLTexture::ColorAt(Vec2 uv) const {
    if (small.empty()) return Vec4(1);
    auto wrap = [](float v, int n) {
        const int i = int(std::floor(v * float(n)));
        return ((i % n) + n) % n;
    };
    const uint8_t* p = &small[(size_t(wrap(uv.y, smallH)) * size_t(smallW) + size_t(wrap(uv.x, smallW))) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

GLTexture::~GLTexture() {
    if (!name) return;
    State().TextureDeleted(name);
    glDeleteTextures(1, &name);
}

bool QueueDecode(Texture& t) {
#if !defined(__EMSCRIPTEN__)
    if (t.backendData) return false;
    DecodeQueue& q = Decodes();
    std::string file = FileOf(t), levels;
    if (file.empty() || HasLevels(file, levels) || q.running.count(file) || std::find(q.waiting.begin(), q.waiting.end(), file) != q.waiting.end())
        return false;
    q.waiting.push_back(std::move(file));
    return true;
#else
    (void)t;
    return false;
#endif
}

void StartDecodes() { Decodes().Start(); }

GLTexture* Upload(Texture& t) {
    if (t.backendData) return static_cast<GLTexture*>(t.backendData.get());
    auto gt = std::make_shared<GLTexture>();
    t.backendData = gt; // set even on failure, so a bad file is tried once
    const std::string file = FileOf(t);
    if (file.empty()) return gt.get();
    if (!UploadImage(*gt, Decodes().Take(file))) Logf("Texture \"{}\": cannot decode {}", t.path(), file);
    return gt.get();
}

uint32_t TextureName(const std::shared_ptr<Texture>& t) { return t ? Upload(*t)->name : 0; }

Vec2 TextureSize(const std::shared_ptr<Texture>& t) {
    if (!t) return Vec2(0);
    GLTexture* g = Upload(*t);
    return Vec2(float(g->w), float(g->h));
}

bool ReadPng(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba) {
    RawImage img = LoadRgba(file);
    if (!img.px) return false;
    width = img.w;
    height = img.h;
    rgba.assign(img.px.get(), img.px.get() + size_t(width) * size_t(height) * 4);
    return true;
}

uint32_t UploadAlphaTexture(const uint8_t* alpha, int w, int h) {
    if (!alpha || w <= 0 || h <= 0) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    State().BindTexture(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifndef FK_GLES
    // One byte a texel, read as (1, 1, 1, byte).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#else
    // WebGL 2 has no swizzle: four bytes a texel.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) rgba[i * 4 + 3] = alpha[i];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#endif
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Made once, at start (the font atlas, the soft edges' ramp): the one place the back
    // end asks GL whether it took what it was given.
    if (glGetError() != GL_NO_ERROR) {
        State().TextureDeleted(name);
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

void DeleteTexture(uint32_t name) {
    const GLuint n = name;
    if (!n) return;
    State().TextureDeleted(n);
    glDeleteTextures(1, &n);
}

} // namespace eng::gl
