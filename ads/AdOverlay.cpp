/*
 * Mirrors the network's shown full-screen ad as an opaque panel. OnAfterFrame polls the network:
 * without an ad it hides the canvas, with one it builds the canvas once, activates it and rewrites
 * the text. The button runs the registered operation, which only asks the network to close; the
 * panel goes when a later poll finds no ad.
 */
#include "ads/AdOverlay.h"
#include "engine/adsdk/AdNetwork.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include <cmath>
#include <fmt/format.h>

void AdOverlay::OnCreate() { RegisterOperation("AdOverlay.CloseAd", std::function<void()>([this] { CloseAd(); })); }

void AdOverlay::CloseAd() {
    if (auto* net = eng::adsdk::AdNetwork::CurrentOrNull()) net->CloseShownAd();
}

void AdOverlay::OnAfterFrame() {
    // Headless too: the overlay takes the presses in both, so a session plays the same way.
    auto* net = eng::adsdk::AdNetwork::CurrentOrNull();
    const auto shown = net ? net->overlay() : std::nullopt;
    if (!shown) {
        if (canvas_ && canvas_->activeSelf()) canvas_->SetActive(false);
        return;
    }
    if (!canvas_) {
        using namespace eng::ui;
        eng::SceneObject* canvas = MakeCanvas(world(), "AdOverlay", {1080, 1920}, 2000);
        canvas->SurviveSceneChanges();
        eng::SceneObject* panel = MakePanel(canvas, "AdOverlayPanel", {0.05f, 0.05f, 0.08f, 1}, true); // opaque: nothing shows through
        MakeText(panel, "AdOverlayTitle", "Advertisement", Box{{0.5f, 0.7f}, {0, 0}, {1000, 160}}, 96);
        text_ = MakeText(panel, "AdOverlayText", "", Box{{0.5f, 0.5f}, {0, 0}, {1000, 300}}, 44);
        MakeButton(panel, "CloseAd", "AdOverlay.CloseAd", {}, "X", Box{{1, 1}, {-90, -90}, {140, 140}},
                   {0.3f, 0.3f, 0.3f, 1});
        canvas_ = canvas;
    }
    if (!canvas_->activeSelf()) canvas_->SetActive(true);
    // Clamped at zero in case this frame runs after closesAt, then rounded up below: 4.2 s left
    // shows 5, and 0 appears only when the time is up.
    const double left = std::max(0.0, shown->closesAt - eng::Time::unscaledTime());
    text_->text = fmt::format("{} ad\n{}\ncloses in {:.0f} s", shown->kind, shown->adUnitId, std::ceil(left));
}
