#pragma once
// The on-screen face of a shown full-screen ad in the window: a panel over
// everything that takes every press, the ad's unit, the seconds left, and a
// close button ("CloseAd", operation "AdOverlay.CloseAd").  Headless there is
// nothing to see: the network closes the ad after its watch time by itself.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class SceneObject;
namespace ui { class Text; }
} // namespace eng

class AdOverlay : public eng::Component {
public:
    void OnCreate() override;
    void OnAfterFrame() override;
    /// The close button: closes the shown ad now (a rewarded ad closed early pays nothing).
    void CloseAd();

private:
    eng::Ref<eng::SceneObject> canvas_;
    eng::Ref<eng::ui::Text> text_;
};
