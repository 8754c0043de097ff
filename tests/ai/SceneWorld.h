#pragma once
// A headless world with every scene registered, one scene loaded, the log
// captured, and frames driven by the test.  Shared by the AI, duel, panel and
// replay tests; a thin wrapper over tests/support/TestWorld.h.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "scenes/Scenes.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class SceneWorld {
    support::TestWorld tw_; // first: the members below refer into it

public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit SceneWorld(const std::string& scene, uint64_t seed = 7) : tw_(support::TestWorld::WithInput(seed, kDt)) {
        RegisterScenes(tw_.world());
        tw_.world().LoadSceneNow(scene);
        Frames(1);
    }

    eng::World& world() { return tw_.world(); }
    void Frames(int n, float dt = kDt) { tw_.Frames(n, dt); }
    void Seconds(float s) { tw_.Seconds(s); }
    /// Runs frames until `pred` holds or `maxSeconds` pass; true when it held.
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        return tw_.RunUntil(pred, maxSeconds);
    }
    size_t Count(const std::string& needle) const { return tw_.log.Count(needle); }
    support::TestWorld& test() { return tw_; }

    std::vector<std::string>& log = tw_.log.lines;
    eng::InputSystem* input = tw_.input;
};
