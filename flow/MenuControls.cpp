/*
 * Acts on a button through whatever components and children it has, skipping the missing ones, so
 * a menu screen can pass a null or partly built button without checking first.
 */
#include "flow/MenuControls.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace flow {

int ValidIndex(int value, size_t size, const char* what) {
    // Leaves before last would become -1, an upper bound below the lower one that clamp must not
    // get. The 0 returned here names no entry, so the caller still has to check for an empty list.
    if (size == 0) return 0;
    const int last = static_cast<int>(size) - 1;
    if (value >= 0 && value <= last) return value;
    // With 4 entries last is 3, so -2 gives 0 and 7 gives 3.
    const int nearest = std::clamp(value, 0, last);
    eng::Logf("{} = {} names no entry of 0..{}; using {}", what, value, last, nearest);
    return nearest;
}

void SetTouchable(eng::SceneObject* button, bool on) {
    if (!button) return;
    if (auto* img = button->GetComponent<eng::ui::Image>()) img->raycastTarget = on;
    if (auto* b = button->GetComponent<eng::ui::Button>()) b->interactable = on;
}

void SetChildShown(eng::SceneObject* button, size_t index, bool shown) {
    if (!button || index >= button->transform().childCount()) return;
    button->transform().child(index)->object().SetActive(shown);
}

void SetHighlight(eng::SceneObject* button, bool on) {
    if (!button) return;
    if (auto* a = button->GetComponent<eng::anim::Animator>()) a->SetEnabled(on);
    // The glow the animator pulses is seen only while it runs.
    if (eng::Transform* glow = button->transform().Find("Glow")) glow->object().SetActive(on);
}

bool HighlightOn(const eng::SceneObject* button) {
    if (!button) return false;
    auto* a = button->GetComponent<eng::anim::Animator>();
    // Reads the animator and not the "Glow" child, so a button that has only the glow reports
    // false.
    return a && a->enabled();
}

} // namespace flow
