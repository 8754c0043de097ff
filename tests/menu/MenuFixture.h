#pragma once
// A world with an in-memory preference store, input and UI, the menu scene and
// an empty stand-in for the match scene; it records log lines and the ad
// requests the flow makes.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "flow/AdRequests.h"
#include "flow/MainmenuHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

void RegisterMainMenuScene(eng::World&);

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;
    using S = MainmenuHandler::MainStates;

    eng::World world;
    eng::PrefStore* prefs = nullptr;
    eng::InputSystem* input = nullptr;
    eng::ui::UISystem* uiSystem = nullptr;
    std::vector<std::string> log;
    int loads = 0, shows = 0;
    uint64_t adListener = 0;

    MenuFixture() {
        prefs = world.SetService(std::make_unique<eng::PrefStore>(":memory:"));
        input = world.AddSystem(std::make_unique<eng::InputSystem>());
        uiSystem = world.AddSystem(std::make_unique<eng::ui::UISystem>());
        world.log().SetMuted(true);
        world.log().SetTap([this](std::string_view l) { log.emplace_back(l); });
        RegisterMainMenuScene(world);
        world.scenes().Register({"2.ShootWall", [](eng::World& w) { w.CreateObject("MatchStandIn"); }, {}});
        adListener = flow::EventAdRequest.Add(nullptr, [this](flow::AdRequest r) {
            if (r == flow::AdRequest::LoadInterstitial) ++loads;
            if (r == flow::AdRequest::ShowInterstitial) ++shows;
        });
    }
    ~MenuFixture() override { flow::EventAdRequest.Remove(adListener); }

    /// Builds the menu and runs its first frame (first activation and the first refresh).
    MainmenuHandler* StartMenu() {
        EXPECT_TRUE(world.LoadSceneNow("MainMenu"));
        Frame();
        return MainmenuHandler::instance.get();
    }
    void Frame() { world.Frame(kDt); }
    /// Runs frames for `seconds` of game time (at time scale 1).
    void Run(float seconds) {
        const int n = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) Frame();
    }

    eng::SceneObject* Obj(const std::string& name) { return world.FindIncludingInactive(name); }
    bool Shown(const std::string& name) {
        auto* o = Obj(name);
        return o && o->activeInHierarchy();
    }
    bool Shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }
    int Pref(const std::string& key) { return prefs->GetInt(key); }
    bool Logged(const std::string& line) { return std::count(log.begin(), log.end(), line) > 0; }
    int CountLogged(const std::string& line) { return int(std::count(log.begin(), log.end(), line)); }
    bool LoggedContaining(const std::string& part) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }

public:
    /// Whether a button takes touches: touch-target image and interactable button.
    static bool Touchable(const eng::SceneObject* b) {
        auto* img = b->GetComponent<eng::ui::Image>();
        auto* btn = b->GetComponent<eng::ui::Button>();
        return img && img->raycastTarget && btn && btn->interactable;
    }
    static bool ChildShown(const eng::SceneObject* b, size_t i) {
        return b->transform().child(i)->object().activeSelf();
    }
protected:

    /// The main panels that the refresh switches, and which of them are visible.
    std::vector<std::string> VisibleMainPanels() {
        std::vector<std::string> out;
        for (const char* n : {"MainMenuPannel", "ExitPannel", "PrivacyPolicyPannel", "RateusPannel",
                              "vehicleSelectionPannel", "ModeSelectionPannel", "LoadingPannel", "SettingPanel",
                              "LevelSelectionPannel0", "LevelSelectionPannel1", "LevelSelectionPannel2",
                              "LevelSelectionPannel3"})
            if (Shown(n)) out.push_back(n);
        return out;
    }

    /// Presses and releases the pointer at the centre of the visible control `name`, as a
    /// finger would; false when the UI refuses it (hidden, not interactable, no touch target).
    bool Click(const std::string& name) {
        eng::Vec2 at{0};
        std::string why;
        if (!uiSystem->ClickPoint(name, at, why)) return false;
        TapAt(at);
        return true;
    }
    void TapAt(eng::Vec2 at) {
        input->Push({eng::PointerAction::Down, at});
        Frame();
        input->Push({eng::PointerAction::Up, at});
        Frame();
    }
};
