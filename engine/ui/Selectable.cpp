/*
 * Turns presses and drags into new control values, then reports them. A toggle or slider stores
 * its state before calling its bound operation and raising its event, so both see the new value;
 * setting an unchanged value does neither. Sliders and scroll views measure against the current
 * screen rectangle of the Widget on their own object.
 */
#include "engine/ui/Selectable.h"
#include "engine/core/Assert.h"
#include "engine/core/World.h"
#include <algorithm>
#include <cmath>

namespace eng::ui {

void Button::Click() {
    if (!operation.empty() && !world().operations().Call(operation, argument))
        Logf("button '{}': nothing answers '{}'", object().name(), operation);
    onClick.Raise();
}

void Toggle::Set(bool on, bool notify) {
    if (isOn == on) return;
    isOn = on;
    if (!notify) return;
    if (!operation.empty()) world().operations().Call(operation, OpArg(on ? 1 : 0));
    onValueChanged.Raise(on);
}

void Slider::SetValue(float v, bool notify) {
    // Ordering the bounds lets a slider run backwards, with minValue above maxValue; std::clamp
    // needs low before high.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    if (!notify) return;
    if (!operation.empty()) world().operations().Call(operation, OpArg(v));
    onValueChanged.Raise(v);
}

void Slider::DragTo(Vec2 p) {
    if (!interactable) return;
    auto* w = object().GetComponent<Widget>();
    if (!FK_ASSERT(w, "a slider is made on an object with its Widget")) return;
    const Rect r = w->screenRect();
    // With x 100 and width 200, a press at 150 gives 0.25.
    const float t = r.w > 0 ? std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
    SetValue(minValue + (maxValue - minValue) * t);
}

void ScrollView::PointerDrag(Vec2 p) {
    const Vec2 d = p - last_;
    // Stored before the early returns, so movement ignored now isn't added to a later drag.
    last_ = p;
    auto* view = object().GetComponent<Widget>();
    Widget* c = content.get();
    if (!FK_ASSERT(view && c, "a scroll view is made on its Widget and wired to its content")) return;
    const Rect vr = view->screenRect(), cr = c->screenRect();
    const float range = horizontal ? cr.w - vr.w : cr.h - vr.h;
    if (range <= 0) return;
    const float s = view->scale();
    // Move the content with the finger, kept inside the view.
    const float delta = (horizontal ? d.x : d.y) / s;
    if (horizontal) { c->offsetMin.x += delta; c->offsetMax.x += delta; }
    else { c->offsetMin.y += delta; c->offsetMax.y += delta; }
    const Rect nr = c->screenRect();
    // Vertically, 0 means the tops align and 1 the bottoms.
    const float pos = horizontal ? (vr.x - nr.x) / range : (nr.y + nr.h - (vr.y + vr.h)) / range;
    normalizedPosition = std::clamp(pos, 0.0f, 1.0f);
}

} // namespace eng::ui
