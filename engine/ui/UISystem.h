#pragma once
// Takes the presses that land on active touch targets, topmost first (canvas
// sort order, then later in the hierarchy on top), and runs their controls.
#include "engine/core/FrameSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <string>

namespace eng::ui {

class Graphic;
class Selectable;

class UISystem : public FrameSystem {
public:
    int order() const override { return 10; }
    void Input() override;
    /// Topmost active touch target under `p`, and the control it belongs to (may be null).
    Graphic* HitTest(Vec2 p, Selectable** control) const;
    /// Where a `click` line on a control named `name` would press, or why it cannot.
    /// Returns false with `why` set when the control is hidden, not interactable or no touch target.
    bool ClickPoint(const std::string& name, Vec2& at, std::string& why) const;
private:
    Ref<Selectable> pressed_;
};

} // namespace eng::ui
