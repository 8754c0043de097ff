#include "engine/ui/ImGuiDrawer.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/render/OverlayList.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/GLTextures.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widget.h"
#include <imgui.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace eng::ui {

namespace {

// Bold sans faces that Debian's font packages put here; the first one found is used.
const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
};
constexpr float kFontPixels = 48.f; // rasterised once, scaled per text

ImU32 Col(const Vec4& c) {
    auto ch = [](float v) { return int(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return IM_COL32(ch(c.x), ch(c.y), ch(c.z), ch(c.w));
}

// Rich-text tags (<color=...>, <b>, <size=..>) are not drawn.
std::string StripTags(const std::string& s) {
    if (s.find('<') == std::string::npos) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            size_t close = s.find('>', i);
            std::string tag = close == std::string::npos ? "" : s.substr(i + 1, close - i - 1);
            const bool known = tag.rfind("color", 0) == 0 || tag.rfind("/color", 0) == 0 || tag == "b" || tag == "/b" ||
                               tag == "i" || tag == "/i" || tag.rfind("size", 0) == 0 || tag.rfind("/size", 0) == 0;
            if (known) { i = close; continue; }
        }
        out += s[i];
    }
    return out;
}

// What the overlay's drawing looks like: its vertices, indices and draw commands, hashed
// eight bytes at a time.  Equal signatures draw the same pixels.
uint64_t Signature(const ImDrawData& data) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, b + i, 8);
            h = (h ^ v) * 0x100000001B3ull;
            h ^= h >> 29;
        }
        for (; i < n; ++i) h = (h ^ b[i]) * 0x100000001B3ull;
    };
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList* dl = data.CmdLists[l];
        mix(dl->VtxBuffer.Data, size_t(dl->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(dl->IdxBuffer.Data, size_t(dl->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            mix(&c.ClipRect, sizeof c.ClipRect);
            const ImTextureID tex = c.GetTexID();
            mix(&tex, sizeof tex);
            mix(&c.VtxOffset, sizeof c.VtxOffset);
            mix(&c.IdxOffset, sizeof c.IdxOffset);
            mix(&c.ElemCount, sizeof c.ElemCount);
        }
    }
    mix(&data.DisplaySize, sizeof data.DisplaySize);
    mix(&data.FramebufferScale, sizeof data.FramebufferScale);
    return h;
}

} // namespace

struct ImGuiDrawer::Fonts {
    std::unique_ptr<ImFontAtlas> atlas = std::make_unique<ImFontAtlas>();
    ImFont* font = nullptr;
    bool builtIn = false; // no TrueType font was found
    // The UI's small white-on-clear images (its icons), by resource path, packed into the
    // font atlas: text and icons then come from one texture and draw as one.
    struct Icon { ImVec2 uv0, uv1; };
    std::map<std::string, Icon> icons;
};

namespace {

constexpr int kAtlasIconTexels = 128;          // images up to this size a side may join the atlas
constexpr uintmax_t kAtlasIconBytes = 64 << 10; // nor is a larger file read to find out

// Each small image of the UI folder that is white on clear (every texel it shows is white:
// the widget's colour tints it), with its alpha.
struct IconImage {
    std::string path;
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;
    int rect = -1;
};
std::vector<IconImage> FindIcons() {
    std::vector<IconImage> out;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(ResourceDirectory()) / "UI";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& f = it->path();
        if (f.extension() != ".png" || fs::file_size(f, ec) > kAtlasIconBytes || ec) continue;
        IconImage icon;
        std::vector<uint8_t> rgba;
        if (!gl::ReadPng(f.string(), icon.w, icon.h, rgba) || icon.w > kAtlasIconTexels || icon.h > kAtlasIconTexels) continue;
        bool white = true;
        icon.alpha.resize(size_t(icon.w) * size_t(icon.h));
        for (size_t i = 0; i < icon.alpha.size() && white; ++i) {
            const uint8_t* p = &rgba[i * 4];
            icon.alpha[i] = p[3];
            white = p[3] == 0 || (p[0] >= 250 && p[1] >= 250 && p[2] >= 250);
        }
        if (!white) continue;
        icon.path = "UI/" + f.stem().string();
        out.push_back(std::move(icon));
    }
    std::sort(out.begin(), out.end(), [](const IconImage& a, const IconImage& b) { return a.path < b.path; });
    return out;
}

} // namespace

struct ImGuiDrawer::Impl {
    ImGuiContext* ctx = nullptr;
    ImFont* font = nullptr;
    bool backend = false;                // the font atlas is in GL: the UI can be drawn
    uint32_t atlas = 0;                  // the font atlas's GL texture
    OverlayList overlay;                 // this frame's vertex lists, for the renderer's back end
    std::shared_ptr<ImGuiDrawer::Fonts> fonts; // the context's glyphs, kept past it
    float screenH = 0;
    bool built = false;                  // this frame's drawing is laid out
    std::map<std::string, std::shared_ptr<Texture>> sprites;

    /// An image to draw: its texture and the corners of its part of it.
    struct SpriteAt {
        ImTextureID tex = 0;
        ImVec2 uv0{0, 1}, uv1{1, 0}; // a texture of its own: rows bottom first
    };
    SpriteAt Sprite(const std::string& path) {
        if (fonts)
            if (auto icon = fonts->icons.find(path); icon != fonts->icons.end())
                return {(ImTextureID)(intptr_t)atlas, icon->second.uv0, icon->second.uv1};
        auto it = sprites.find(path);
        if (it == sprites.end()) it = sprites.emplace(path, Texture::Load(path)).first;
        return {(ImTextureID)(intptr_t)gl::TextureName(it->second)};
    }
};

ImGuiDrawer::ImGuiDrawer() : impl_(std::make_unique<Impl>()) {}
ImGuiDrawer::~ImGuiDrawer() { Shutdown(); }


std::shared_ptr<ImGuiDrawer::Fonts> ImGuiDrawer::PrepareFonts() {
    auto fonts = std::make_shared<Fonts>();
    ImFontAtlas& atlas = *fonts->atlas;
    for (const char* f : kFontFiles) {
        if (!std::ifstream(f).good()) continue;
        ImFontConfig cfg;
        cfg.OversampleH = 1; // a smaller atlas: less memory and a faster first frame
        fonts->font = atlas.AddFontFromFileTTF(f, kFontPixels, &cfg);
        if (fonts->font) break;
    }
    if (!fonts->font) {
        fonts->builtIn = true;
        ImFontConfig cfg;
        cfg.SizePixels = 26;
        fonts->font = atlas.AddFontDefault(&cfg);
    }
    std::vector<IconImage> icons = FindIcons();
    for (IconImage& icon : icons) icon.rect = atlas.AddCustomRectRegular(icon.w, icon.h);
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&alpha, &w, &h); // the glyphs rasterised, room left for the icons
    for (const IconImage& icon : icons) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(icon.rect);
        if (!r || !r->IsPacked()) continue;
        for (int y = 0; y < icon.h; ++y)
            std::memcpy(alpha + size_t(r->Y + y) * size_t(w) + r->X, &icon.alpha[size_t(y) * size_t(icon.w)], size_t(icon.w));
        Fonts::Icon& at = fonts->icons[icon.path];
        atlas.CalcCustomRectUV(r, &at.uv0, &at.uv1);
    }
    return fonts;
}

bool ImGuiDrawer::Init(std::string& error, std::shared_ptr<Fonts> fonts) {
    auto& I = *impl_;
    IMGUI_CHECKVERSION();
    if (!fonts) fonts = PrepareFonts();
    if (fonts->builtIn) eng::Log("UI: no TrueType font found; using ImGui's built-in font");
    // The context draws with the prepared atlas, which this drawer keeps past the context.
    I.fonts = std::move(fonts);
    I.ctx = ImGui::CreateContext(I.fonts->atlas.get());
    ImGui::SetCurrentContext(I.ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written next to the game
    io.LogFilename = nullptr;
    I.font = I.fonts->font;
    // The UI is drawn by the 3D renderer's GL back end (its vertex lists, with the
    // back end's state cache: nothing is read back from GL per frame); the font atlas goes
    // up as one byte a texel.
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    const uint32_t atlas = gl::UploadAlphaTexture(alpha, w, h);
    if (!atlas) {
        error = "the UI font atlas cannot be put in GL";
        return false;
    }
    I.atlas = atlas;
    io.Fonts->SetTexID((ImTextureID)(intptr_t)atlas);
    // The atlas lives in GL from here on: its pixels on the CPU can go, and so can the font
    // file it was rasterised from (the glyphs are all in the atlas).
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    I.backend = true;
    return true;
}

void ImGuiDrawer::Shutdown() {
    if (!impl_ || !impl_->ctx) return;
    ImGui::SetCurrentContext(impl_->ctx);
    if (impl_->atlas) gl::DeleteTexture(impl_->atlas);
    impl_->atlas = 0;
    ImGui::DestroyContext(impl_->ctx);
    impl_->ctx = nullptr;
    impl_->fonts.reset(); // the atlas goes after the context that drew with it
    impl_->backend = false;
    impl_->sprites.clear();
}

namespace {

struct DrawCtx {
    ImDrawList* dl;
    ImFont* font;
    float H;
    ImGuiDrawer::Impl* impl;
    int count = 0;
    std::vector<ImGuiDrawer::DrawnItem>* items = nullptr; // what was drawn, for layout checks

    ImVec2 Min(const Rect& r) const { return ImVec2(r.x, H - (r.y + r.h)); }
    ImVec2 Max(const Rect& r) const { return ImVec2(r.x + r.w, H - r.y); }
};

void DrawText(DrawCtx& d, const Text& t, const Rect& r, float scale) {
    const std::string s = StripTags(t.text);
    if (s.empty() || t.color.w <= 0) return;
    float size = std::max(4.f, t.fontSize * scale);
    const float wrap = std::max(1.f, r.w);
    ImVec2 ext = d.font->CalcTextSizeA(size, FLT_MAX, wrap, s.c_str());
    // Shrink text that would overflow its box's height, so labels stay inside their buttons.
    const bool squeezed = ext.y > r.h * 1.15f && r.h > 0;
    if (squeezed) {
        size *= std::max(0.4f, r.h * 1.15f / ext.y);
        ext = d.font->CalcTextSizeA(size, FLT_MAX, wrap, s.c_str());
    }
    const ImVec2 mn = d.Min(r);
    float x = mn.x;
    if (t.align == Text::Align::Center) x += (r.w - ext.x) * 0.5f;
    else if (t.align == Text::Align::Right) x += r.w - ext.x;
    const float y = mn.y + (r.h - ext.y) * 0.5f;
    const float off = std::max(1.f, size * 0.05f);
    Vec4 shadow(0, 0, 0, 0.55f * t.color.w);
    d.dl->AddText(d.font, size, ImVec2(x + off, y + off), Col(shadow), s.c_str(), nullptr, wrap);
    d.dl->AddText(d.font, size, ImVec2(x, y), Col(t.color), s.c_str(), nullptr, wrap);
    if (d.items) {
        ImGuiDrawer::DrawnItem it{t.object().name(), s, x, d.H - (y + ext.y), ext.x, ext.y, t.color.w};
        const float lineH = d.font->CalcTextSizeA(size, FLT_MAX, 0, "A").y;
        it.lines = lineH > 0 ? int(ext.y / lineH + 0.5f) : 1;
        it.squeezed = squeezed;
        const float oneLine = d.font->CalcTextSizeA(std::max(4.f, t.fontSize * scale), FLT_MAX, 0, "A").y;
        it.wrapped = it.lines > 1 && r.h < 2 * oneLine;
        // A word wider than the line is cut inside itself by the wrapping.
        for (size_t b = 0; b < s.size();) {
            size_t e = s.find_first_of(" \n", b);
            if (e == std::string::npos) e = s.size();
            if (e > b && d.font->CalcTextSizeA(size, FLT_MAX, 0, s.c_str() + b, s.c_str() + e).x > wrap + 0.5f)
                it.brokenWord = true;
            b = e + 1;
        }
        d.items->push_back(std::move(it));
    }
}

ImGuiDrawer::DrawnItem Item(const SceneObject& o, const Rect& r, float alpha, const void* control) {
    ImGuiDrawer::DrawnItem it{o.name(), {}, r.x, r.y, r.w, r.h, alpha};
    it.control = control;
    it.parent = o.transform().parent() ? &o.transform().parent()->object() : nullptr;
    return it;
}

// A card: a soft shadow under it, its face, a title band across its top, a light rim.
void DrawCard(DrawCtx& d, const Image& img, ImVec2 mn, ImVec2 mx, Vec4 c, float scale) {
    const float rounding = img.rounding * scale;
    for (int i = 3; i >= 1; --i) { // the shadow, widening and fading
        const float grow = float(i) * 6 * scale;
        d.dl->AddRectFilled(ImVec2(mn.x - grow * 0.5f, mn.y + grow * 0.6f), ImVec2(mx.x + grow * 0.5f, mx.y + grow),
                            Col(Vec4(0, 0, 0, 0.12f * c.w)), rounding + grow);
    }
    d.dl->AddRectFilled(mn, mx, Col(c), rounding);
    if (img.band > 0) {
        const float bh = std::min(img.band * scale, mx.y - mn.y);
        Vec4 b = img.bandColor;
        b.w *= c.w;
        d.dl->AddRectFilled(mn, ImVec2(mx.x, mn.y + bh), Col(b), rounding, ImDrawFlags_RoundCornersTop);
        d.dl->AddRectFilled(ImVec2(mn.x, mn.y + bh * 0.5f), ImVec2(mx.x, mn.y + bh), Col(Vec4(0, 0, 0, 0.12f * c.w)));
    }
    d.dl->AddRect(mn, mx, Col(Vec4(1, 1, 1, 0.22f * c.w)), rounding, 0, std::max(1.f, scale * 3));
}

void DrawObject(DrawCtx& d, SceneObject& o, float scale, const void* control) {
    if (!o.activeInHierarchy() || o.destroyPending()) return;
    auto* w = o.GetComponent<Widget>();
    bool clipped = false;
    auto* sel = o.GetComponent<Selectable>();
    if (sel) control = &o;
    if (w && w->isActiveAndEnabled()) {
        const Rect r = w->screenRect();
        const ImVec2 mn = d.Min(r), mx = d.Max(r);
        const bool dim = sel && !sel->interactable;
        const bool isControl = sel && (dynamic_cast<Button*>(sel) || dynamic_cast<Toggle*>(sel));
        const bool stretched = w->anchorMin.x != w->anchorMax.x && w->anchorMin.y != w->anchorMax.y;
        if (auto* img = o.GetComponent<Image>(); img && img->isActiveAndEnabled() && img->color.w > 0) {
            Vec4 c = img->color;
            if (dim) c = Vec4(Vec3(c) * 0.55f, c.w * 0.85f);
            float rounding = isControl ? std::min(r.w, r.h) * 0.2f : 0.f;
            if (img->look == Look::Tile || img->look == Look::Card) rounding = img->rounding * scale;
            if (img->look == Look::Badge) rounding = std::min(r.w, r.h) * 0.5f;
            if (img->look == Look::Card) {
                DrawCard(d, *img, mn, mx, c, scale);
            } else if (!img->sprite.empty()) {
                const auto sprite = d.impl->Sprite(img->sprite);
                if (sprite.tex) d.dl->AddImageRounded(sprite.tex, mn, mx, sprite.uv0, sprite.uv1, Col(c), rounding);
                else d.dl->AddRectFilled(mn, mx, Col(c), rounding);
            } else {
                d.dl->AddRectFilled(mn, mx, Col(c), rounding);
            }
            if (img->look == Look::Tile)
                d.dl->AddRect(mn, mx, Col(Vec4(1, 1, 1, 0.3f * c.w)), rounding, 0, std::max(1.f, scale * 4));
            if (d.items) {
                auto it = Item(o, r, c.w, control);
                it.isControl = sel != nullptr;
                it.scrim = img->look == Look::Scrim;
                it.stretched = stretched;
                d.items->push_back(std::move(it));
            }
            if (isControl && img->look == Look::Flat) { // a light rim and a shade make flat colours read as buttons
                d.dl->AddRectFilled(ImVec2(mn.x, mx.y - (mx.y - mn.y) * 0.12f), mx, Col(Vec4(0, 0, 0, 0.18f * c.w)),
                                    rounding, ImDrawFlags_RoundCornersBottom);
                d.dl->AddRect(mn, mx, Col(Vec4(1, 1, 1, 0.35f * c.w)), rounding, 0, std::max(1.f, scale * 3));
            }
            ++d.count;
        }
        if (auto* s = dynamic_cast<Slider*>(sel)) {
            const float span = s->maxValue - s->minValue;
            const float f = span != 0 ? std::clamp((s->value() - s->minValue) / span, 0.f, 1.f) : 0.f;
            const float h = mx.y - mn.y, knob = std::min(h * 0.32f, (mx.x - mn.x) * 0.2f);
            const float x0 = mn.x + knob, x1 = mx.x - knob; // the knob stays inside the control
            const float cy = (mn.y + mx.y) * 0.5f, th = std::max(3.f, h * 0.09f);
            d.dl->AddRectFilled(ImVec2(x0, cy - th), ImVec2(x1, cy + th), Col(Vec4(0, 0, 0, dim ? 0.25f : 0.4f)), th);
            d.dl->AddRectFilled(ImVec2(x0, cy - th), ImVec2(x0 + (x1 - x0) * f, cy + th),
                                Col(Vec4(0.35f, 0.75f, 1.f, dim ? 0.5f : 1.f)), th);
            const ImVec2 at(x0 + (x1 - x0) * f, cy);
            d.dl->AddCircleFilled(ImVec2(at.x, at.y + knob * 0.12f), knob, Col(Vec4(0, 0, 0, 0.3f)));
            d.dl->AddCircleFilled(at, knob, Col(Vec4(1, 1, 1, 1)));
            ++d.count;
        }
        if (auto* t = dynamic_cast<Toggle*>(sel)) {
            // A switch at the right end: a pill with a knob, green and to the right when on.
            const float h = mx.y - mn.y, tw = h * 0.94f, th = h * 0.52f;
            const ImVec2 a(mx.x - h * 0.16f - tw, (mn.y + mx.y - th) * 0.5f), b(mx.x - h * 0.16f, (mn.y + mx.y + th) * 0.5f);
            d.dl->AddRectFilled(a, b, Col(t->isOn ? Vec4(0.15f, 0.72f, 0.3f, 1) : Vec4(0.35f, 0.38f, 0.45f, 1)), th * 0.5f);
            const float kr = th * 0.42f;
            const ImVec2 k(t->isOn ? b.x - th * 0.5f : a.x + th * 0.5f, (a.y + b.y) * 0.5f);
            d.dl->AddCircleFilled(k, kr, Col(Vec4(1, 1, 1, 1)));
            if (d.items) {
                auto it = Item(o, Rect{a.x, d.H - b.y, b.x - a.x, b.y - a.y}, 1, control);
                it.object += "/Switch";
                it.part = true;
                d.items->push_back(std::move(it));
            }
            ++d.count;
        }
        if (auto* txt = o.GetComponent<Text>(); txt && txt->isActiveAndEnabled()) {
            const size_t before = d.items ? d.items->size() : 0;
            DrawText(d, *txt, r, scale);
            if (d.items && d.items->size() > before) {
                auto& it = d.items->back();
                it.control = control;
                it.parent = o.transform().parent() ? &o.transform().parent()->object() : nullptr;
            }
            ++d.count;
        }
        if (dynamic_cast<ScrollView*>(sel)) {
            d.dl->PushClipRect(mn, mx, true);
            clipped = true;
        }
    }
    for (auto* ch : o.transform().children()) DrawObject(d, ch->object(), scale, control);
    if (clipped) d.dl->PopClipRect();
}

} // namespace

void ImGuiDrawer::BeforeRender() {
    auto& I = *impl_;
    drawn_ = 0;
    I.built = false;
    if (!I.ctx || !I.backend) return;
    ImGui::SetCurrentContext(I.ctx);
    World& w = World::current();
    ImGuiIO& io = ImGui::GetIO();
    const float W = float(Screen::width()), H = float(Screen::height());
    io.DisplaySize = ImVec2(W, H);
    auto* renderer = w.system<gl::GLRenderer>();
    io.DeltaTime = std::max(1e-4f, w.time().unscaledDeltaTime);
    ImGui::NewFrame();

    std::vector<Canvas*> canvases;
    for (auto* o : w.objects())
        if (o->activeInHierarchy() && !o->destroyPending())
            if (auto* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && !o->transform().parent())
                canvases.push_back(c);
    // Nested canvases draw with their parents; roots by sort order, stable in creation order.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    DrawCtx d{ImGui::GetBackgroundDrawList(), I.font, H, &I};
    items_.clear();
    if (record_) d.items = &items_;
    for (Canvas* c : canvases) DrawObject(d, c->object(), c->scale(), nullptr);
    drawn_ = d.count;
    ImGui::Render();
    I.built = true;
    if (renderer) renderer->SetOverlaySignature(Signature(*ImGui::GetDrawData()));
}

void ImGuiDrawer::Render() {
    auto& I = *impl_;
    if (!I.ctx || !I.backend || !I.built) return;
    ImGui::SetCurrentContext(I.ctx);
    auto* renderer = World::current().system<gl::GLRenderer>();
    ImDrawData* data = ImGui::GetDrawData();
    // A frame the renderer left as it was (nothing changed, the overlay neither) is not drawn over.
    if (!renderer || !renderer->frameDrawn() || !data) return;
    // Every list's vertices and indices in one: one upload and one buffer for the frame.
    OverlayList& o = I.overlay;
    o.Clear();
    o.width = data->DisplaySize.x;
    o.height = data->DisplaySize.y;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* dl = data->CmdLists[l];
        const uint32_t base = uint32_t(o.vertices.size()), firstIndex = uint32_t(o.indices.size());
        for (const ImDrawVert& v : dl->VtxBuffer) o.vertices.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col});
        for (const ImDrawIdx i : dl->IdxBuffer) o.indices.push_back(base + i);
        for (const ImDrawCmd& c : dl->CmdBuffer) {
            if (c.UserCallback || c.ElemCount == 0) continue;
            o.commands.push_back({{c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w},
                                  uint32_t(intptr_t(c.GetTexID())), firstIndex + c.IdxOffset, c.ElemCount});
        }
    }
    renderer->DrawOverlay(o);
}

} // namespace eng::ui
