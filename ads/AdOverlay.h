#pragma once
// The on-screen face of a shown full-screen ad: a panel over everything that
// takes every press, the ad's unit, the seconds left, and a close button
// ("CloseAd", operation "AdOverlay.CloseAd").  It is there headless as well as in
// the window, so a session plays the same way in both; the network closes the ad
// after its watch time by itself.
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
