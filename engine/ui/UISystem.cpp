/*
 * Routes the pointer to one control at a time. A press is hit-tested through the canvases and the
 * control found is kept in pressed_; later drags and the release go to that control wherever the
 * pointer has moved. ClickPoint works from a name instead and does no hit test, so it can return a
 * point that another element covers.
 */
#include "engine/ui/UISystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widget.h"
#include <algorithm>

namespace eng::ui {

namespace {
// Topmost first: later siblings draw over earlier ones, children over parents.
Graphic* HitIn(Transform& t, Vec2 p) {
    SceneObject& o = t.object();
    // An inactive object hides its whole subtree from presses, since its children are not visited
    // either.
    if (!o.activeInHierarchy() || o.destroyPending()) return nullptr;
    auto& kids = t.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Graphic* g = HitIn(**it, p)) return g;
    // Reached only when no child was hit. Children are not clipped to this rectangle, so one that
    // sticks out of its parent can still be pressed.
    for (auto* g : o.GetComponents<Graphic>()) {
        if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
        auto* w = o.GetComponent<Widget>();
        if (w && w->screenRect().Contains(p)) return g;
    }
    return nullptr;
}

// Climbs from the hit object to the nearest enabled control, so a graphic nested in a button still
// presses it. The interactable flag is left to the callers.
Selectable* ControlOf(SceneObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (auto* s = t->object().GetComponent<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

std::vector<Canvas*> CanvasesTopFirst(World& w) {
    std::vector<Canvas*> cs;
    for (auto* o : w.objects())
        if (o->activeInHierarchy() && !o->destroyPending())
            if (auto* c = o->GetComponent<Canvas>())
                if (c->isActiveAndEnabled()) cs.push_back(c);
    // Later canvases of the same order are on top.
    std::reverse(cs.begin(), cs.end());
    // Must be stable to keep the reversed order among equals: A(0), B(1), C(0) become C, B, A and
    // then B, C, A.
    std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    return cs;
}
} // namespace

Graphic* UISystem::HitTest(Vec2 p, Selectable** control) const {
    World& w = World::current();
    for (auto* c : CanvasesTopFirst(w)) {
        if (Graphic* g = HitIn(c->transform(), p)) {
            if (control) *control = ControlOf(g->object());
            return g;
        }
    }
    if (control) *control = nullptr;
    return nullptr;
}

void UISystem::Input() {
    World& w = World::current();
    auto* in = w.system<InputSystem>();
    if (!in) return;
    const Vec2 p = in->position();
    if (in->rawDown()) {
        Selectable* control = nullptr;
        if (HitTest(p, &control)) {
            // Claimed for whatever touch target was hit, even with no control or a
            // non-interactable one, so overlays and disabled buttons also take the press.
            in->ClaimPress();
            if (control && control->interactable) {
                pressed_ = control;
                control->PointerDown(p);
            }
        }
    } else if (in->rawHeld()) {
        if (Selectable* s = pressed_.get()) s->PointerDrag(p);
    }
    // Tested apart from the branches above, so a press and release in the same frame still make a
    // complete click.
    if (in->rawUp()) {
        if (Selectable* s = pressed_.get()) {
            auto* wd = s->object().GetComponent<Widget>();
            const bool inside = wd && wd->screenRect().Contains(p);
            // A control disabled during the press still gets its release, but as outside, so it
            // does not click.
            s->PointerUp(p, inside && s->isActiveAndEnabled());
        }
        // Without this, a later press on empty space would drag the old control.
        pressed_.reset();
    }
}

bool UISystem::ClickPoint(const std::string& name, Vec2& at, std::string& why) const {
    World& w = World::current();
    SceneObject* found = nullptr;
    bool any = false;
    for (auto* o : w.objects()) {
        if (o->name() != name || o->destroyPending()) continue;
        any = true;
        // Hidden namesakes are skipped in favour of the first active one; `any` only decides which
        // reason is reported.
        if (o->activeInHierarchy()) { found = o; break; }
    }
    if (!found) { why = any ? "hidden" : "no such control"; return false; }
    Graphic* target = nullptr;
    for (auto* g : found->GetComponents<Graphic>())
        if (g->isActiveAndEnabled() && g->raycastTarget) { target = g; break; }
    auto* widget = found->GetComponent<Widget>();
    if (!target || !widget) { why = "not a touch target"; return false; }
    // A touch target with no control at all passes this check.
    if (Selectable* s = ControlOf(*found); s && !s->interactable) { why = "not interactable"; return false; }
    at = widget->screenRect().center();
    return true;
}

} // namespace eng::ui
