#include "engine/ui/Widget.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include <algorithm>
#include <cmath>

namespace eng::ui {

void Widget::SetBox(Vec2 anchor, Vec2 pos, Vec2 size) {
    anchorMin = anchorMax = anchor;
    // For pos (10, 0) and size (100, 40) the offsets become (-40, -20) and (60, 20).
    offsetMin = pos - size * 0.5f;
    offsetMax = pos + size * 0.5f;
}

void Widget::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = {inset, inset};
    offsetMax = {-inset, -inset};
}

float Widget::scale() const {
    if (auto* c = object().GetComponentInParent<Canvas>()) return c->scale();
    return 1.0f;
}

Rect Widget::screenRect() const {
    Rect parent{0, 0, float(Screen::width()), float(Screen::height())};
    if (Transform* p = object().transform().parent())
        if (auto* pw = p->object().GetComponent<Widget>()) parent = pw->screenRect();
    // A box placed on the whole screen (a canvas, a full-screen panel) is placed in its safe
    // area, clear of a notch and rounded corners; what stretches still covers the screen.
    if (anchorMin.x == anchorMax.x && anchorMin.y == anchorMax.y) {
        const float W = float(Screen::width()), H = float(Screen::height());
        if (std::fabs(parent.x) < 0.5f && std::fabs(parent.y) < 0.5f && std::fabs(parent.w - W) < 0.5f &&
            std::fabs(parent.h - H) < 0.5f)
            parent = SafeArea();
    }
    const float s = scale();
    const float x0 = parent.x + anchorMin.x * parent.w + offsetMin.x * s;
    const float y0 = parent.y + anchorMin.y * parent.h + offsetMin.y * s;
    const float x1 = parent.x + anchorMax.x * parent.w + offsetMax.x * s;
    const float y1 = parent.y + anchorMax.y * parent.h + offsetMax.y * s;
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect SafeArea() {
    const float W = float(Screen::width()), H = float(Screen::height());
    const SafeInsets in = Screen::safeInsets();
    const float l = std::min(in.left, W * 0.25f), r = std::min(in.right, W * 0.25f);
    const float b = std::min(in.bottom, H * 0.25f), t = std::min(in.top, H * 0.25f);
    return {l, b, W - l - r, H - b - t};
}

float Canvas::scale() const {
    const float sw = float(Screen::width()), sh = float(Screen::height());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1.0f;
    const float lw = std::log2(sw / referenceResolution.x);
    const float lh = std::log2(sh / referenceResolution.y);
    const float matched = std::exp2(lw + (lh - lw) * matchWidthOrHeight);
    // A screen narrower (or flatter) than the reference, a tall phone, takes the reference
    // whole: nothing laid out on it falls off the screen's edges.
    return fitInside ? std::min({matched, sw / referenceResolution.x, sh / referenceResolution.y}) : matched;
}

} // namespace eng::ui
