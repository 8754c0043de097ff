// The crowd's reactions in the match scene itself (headless, seed 1, the keeper handed
// to the absent player): a shot near the goal draws the "ooh" once before it ends in
// the roar, the groan, or the groan and applause for the keeper; a shot far wide or
// high draws none.
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

void RegisterShootWallScene(eng::World&);

namespace {

struct Kick {
    const char* what;
    eng::Vec2 to;                    // where the swipe from the ball's spot ends, pixels
    std::vector<std::string> order;  // these sounds, in this order, among the others
    bool gasp;                       // whether the crowd draws its breath
};

std::vector<std::string> PlayKick(const Kick& k) {
    eng::WorldConfig cfg;
    cfg.seed = 1;
    cfg.screenWidth = 540; // the game's own portrait screen, as the swipes are written for
    cfg.screenHeight = 960;
    eng::World world(cfg);
    world.log().SetMuted(true);
    auto* input = world.AddSystem(std::make_unique<eng::InputSystem>());
    std::vector<std::string> started;
    eng::AudioSystem::Of(world).onStart = [&](const std::string& p, double) { started.push_back(p); };
    RegisterShootWallScene(world);
    world.LoadSceneNow("2.ShootWall");
    const float dt = 1 / 60.f;
    for (int i = 0; i < 120; ++i) world.Frame(dt);
    EXPECT_TRUE(world.operations().Call("GoalKeeperLevel.setGKControlByHuman")) << "the keeper stands still";
    for (int i = 0; i < 60; ++i) world.Frame(dt);
    const eng::Vec2 from{270, 120};
    input->Push({eng::PointerAction::Down, from});
    world.Frame(dt);
    for (int i = 1; i <= 15; ++i) {
        input->Push({eng::PointerAction::Move, from + (k.to - from) * (float(i) / 15.f)});
        world.Frame(dt);
    }
    input->Push({eng::PointerAction::Up, {-1, -1}});
    for (int i = 0; i < 300; ++i) world.Frame(dt);
    return started;
}

TEST(MatchReactions, TheCrowdDrawsBreathAsTheBallNearsAndGroansOrRoars) {
    const std::string shoot = "Sound/shoot", ooh = "Sound/crowd_out_ooh", groan = "Sound/crowd_out";
    const Kick kicks[] = {
        {"into the goal", {200, 560}, {shoot, ooh, "Sound/ball_hit_goal_signal", "Sound/crowd_goal"}, true},
        {"at the keeper", {250, 520}, {shoot, ooh, "Sound/goalkeeper_catch", groan, "Sound/crowd_goal_applause"}, true},
        {"just over the bar", {270, 615}, {shoot, ooh, groan, "Sound/whistle"}, true},
        {"high over the bar", {270, 690}, {shoot, groan, "Sound/whistle"}, false},
        {"wide", {120, 380}, {shoot, groan, "Sound/whistle"}, false},
    };
    for (const Kick& k : kicks) {
        const std::vector<std::string> started = PlayKick(k);
        std::string all;
        for (auto& s : started) all += s + " ";
        // The expected sounds appear in order (others may come between).
        auto at = started.begin();
        for (const std::string& want : k.order) {
            at = std::find(at, started.end(), want);
            EXPECT_NE(at, started.end()) << k.what << ": no " << want << " in order in: " << all;
            if (at == started.end()) break;
            ++at;
        }
        EXPECT_EQ(std::count(started.begin(), started.end(), ooh), k.gasp ? 1 : 0) << k.what << ": " << all;
    }
}

} // namespace
