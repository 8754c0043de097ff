/*
 * Shows a text panel over the game that mirrors the ads manager's JSON dump. Toggle flips the open
 * state and builds the canvas on first use. While open, OnFrame rewrites the text on a timer from
 * Describe, which parses what AdmobAdsManager::DumpJson returns, so the key names in both must
 * match.
 */
#include "ads/AdInspector.h"
#include "ads/AdmobAdsManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include <fmt/format.h>
#include <nlohmann/json.hpp>

void AdInspector::OnCreate() {
    RegisterOperation("AdInspector.Toggle", std::function<void()>([this] { Toggle(); }));
}

void AdInspector::Toggle() {
    open_ = !open_;
    if (open_ && !canvas_) {
        using namespace eng::ui;
        // On top of every other canvas; presses pass through to the game.
        eng::SceneObject* canvas = MakeCanvas(world(), "AdInspector", {1080, 1920}, 1000);
        canvas->SurviveSceneChanges();
        eng::SceneObject* panel = MakePanel(canvas, "AdInspectorPanel", {0, 0, 0, 0.75f}, false);
        text_ = MakeText(panel, "AdInspectorText", "", Box{{0.5f, 0.5f}, {0, 0}, {1040, 1880}}, 26);
        text_->align = Text::Align::Left;
        canvas_ = canvas;
    }
    if (canvas_) canvas_->SetActive(open_);
    // Zero makes the next OnFrame refresh at once instead of waiting out the old interval.
    nextRefresh_ = 0;
}

void AdInspector::OnFrame() {
    if (!open_ || !text_) return;
    const double now = eng::Time::unscaledTime();
    if (now < nextRefresh_) return;
    // With the default 0.25 the dump is built and parsed about four times a second, not on each
    // frame.
    nextRefresh_ = now + refreshSeconds;
    text_->text = Describe();
}

std::string AdInspector::Describe() const {
    AdmobAdsManager* m = AdmobAdsManager::Instance.get();
    if (!m) return "No ads manager";
    // The ordered type keeps the formats as DumpJson wrote them; plain json would sort them by
    // name.
    const auto j = nlohmann::ordered_json::parse(m->DumpJson());
    std::string out = fmt::format("Ads  initialised={}  {}  removeAds={}  online={}\n", j["initialized"].get<bool>(),
                                  j["adTypes"].get<std::string>(), j["removeAds"].get<bool>(), j["online"].get<bool>());
    for (auto& [name, f] : j["formats"].items()) {
        // Remember appends, so the newest event is at the back.
        std::string last = f["events"].empty() ? "-" : f["events"].back().get<std::string>();
        out += fmt::format("{:<22}{:<8}{:<12}{:<8}{}\n", name, f["tier"].get<std::string>(),
                           f["status"].get<std::string>(), f["loaded"].get<bool>() ? "loaded" : "-", last);
    }
    for (auto& e : j["manager"]) out += "  " + e.get<std::string>() + "\n";
    return out;
}
