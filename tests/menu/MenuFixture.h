#pragma once
// A world with an in-memory preference store, input and UI, the menu scene and
// an empty stand-in for the match scene; it records log lines and the ad
// requests the flow makes.  A thin wrapper over tests/support/TestWorld.h.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "flow/AdRequests.h"
#include "flow/MainmenuHandler.h"
#include "tests/support/ScreensTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

void RegisterMainMenuScene(eng::World&);

class MenuFixture : public support::ScreensTest {
protected:
    using S = MainmenuHandler::MainStates;

    MenuFixture() {
        RegisterMainMenuScene(world);
        world.scenes().Register({"2.ShootWall", [](eng::World& w) { w.CreateObject("MatchStandIn"); }, {}});
    }

    /// Builds the menu and runs its first frame (first activation and the first refresh).
    MainmenuHandler* StartMenu() {
        EXPECT_TRUE(world.LoadSceneNow("MainMenu"));
        Frame();
        return MainmenuHandler::instance.get();
    }
    void Frame() { tw_.Frames(1); }
    /// Runs frames for `seconds` of game time (at time scale 1).
    void Run(float seconds) { tw_.Seconds(seconds); }

    eng::SceneObject* Obj(const std::string& name) { return tw_.Obj(name); }
    bool Shown(const std::string& name) { return tw_.Shown(name); }
    bool Shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }
    int Pref(const std::string& key) { return prefs->GetInt(key); }
    bool Logged(const std::string& line) { return tw_.log.Has(line); }
    int CountLogged(const std::string& line) { return int(tw_.log.CountExact(line)); }
    bool LoggedContaining(const std::string& part) { return tw_.log.HasPart(part); }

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
    bool Click(const std::string& name) { return tw_.Click(name); }
    void TapAt(eng::Vec2 at) { tw_.TapAt(at); }
};
