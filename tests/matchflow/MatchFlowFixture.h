#pragma once
// The real menu scene (it publishes the per-mode records) and a small match
// scene: the turn controller, the automatic reset, the keeper panel and levels,
// and the match flow as the match builder adds it.  Records log lines and the
// ad requests of the flow.  A thin wrapper over tests/support/TestWorld.h.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "flow/AdRequests.h"
#include "flow/MainmenuHandler.h"
#include "flow/ModeHandler.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/GoalKeeperLevel.h"
#include "match/MatchFlow.h"
#include "scenes/ShootWallFlow.h"
#include "tests/support/ScreensTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void RegisterMainMenuScene(eng::World&);

class MatchFlowFixture : public support::ScreensTest {
protected:
    static constexpr int kSceneKeeperLevel = 5; // the keeper level the scene starts with

    int builds = 0;

    MatchFlowFixture() {
        RegisterMainMenuScene(world);
        world.scenes().Register({"2.ShootWall", [this](eng::World& w) { BuildMatch(w); }, {"MainMenu"}});
    }

    void BuildMatch(eng::World& w) {
        ++builds;
        MatchFlowLinks links;
        links.demoShoot = w.CreateObject("DemoShoot")->AddComponent<DemoShoot>();
        links.demoShoot->initialGKLevel = kSceneKeeperLevel;
        links.autoReset = w.CreateObject("AutoReset")->AddComponent<AutoResetAfterShootFinish>();
        eng::SceneObject* keeper = w.CreateObject("GKPanel");
        links.gkDebug = keeper->AddComponent<GKDebug>();
        keeper->AddComponent<GoalKeeperLevel>();
        AddMatchFlow(w, links);
    }

    /// Menu first (as a player passes through it), then the match at `level` of mode 0.
    ModeHandler* StartMatch(int level, int unlock = 0) {
        EXPECT_TRUE(world.LoadSceneNow("MainMenu"));
        Frame();
        prefs->SetInt("FreeKickLevel", level);
        prefs->SetInt("FreeKickUnlock", unlock);
        world.LoadScene("2.ShootWall");
        Frame();
        loads = shows = 0;
        log.clear();
        return ModeHandler::instance.get();
    }
    void Frame() { tw_.Frames(1); }
    /// Runs frames for `seconds` of real time (game time when the time scale is 1).
    void Run(float seconds) { tw_.Seconds(seconds); }
    /// Completes the scene load asked for in this frame.
    void Reload() { Frame(); }

    int Pref(const std::string& key) { return prefs->GetInt(key); }
    bool Shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }
    int ShownCount(const std::vector<eng::Ref<eng::SceneObject>>& list) {
        int n = 0;
        for (auto& o : list) n += Shown(o) ? 1 : 0;
        return n;
    }
    static std::string Text(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : "<none>"; }
    int KeeperLevel() { return GoalKeeperLevel::share ? GoalKeeperLevel::share->_level : -1; }

    /// A decided kick as the match reports it: the goal flag and cue, then the check 1.5 s later.
    void Kick(bool goal) {
        if (goal) {
            MatchFlow::SetGoal(true);
            MatchFlow::GoalAudio();
        } else {
            MatchFlow::MissGoalAudio();
        }
        Run(1.5f);
        MatchFlow::SuccessCheck();
    }
};
