#pragma once
// A headless world with every scene registered, one scene loaded, the log
// captured, and frames driven by the test.  Shared by the AI, duel, panel and
// replay tests.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "scenes/Scenes.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class SceneWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit SceneWorld(const std::string& scene, uint64_t seed = 7) : world_(Config(seed)) {
        input = world_.AddSystem(std::make_unique<eng::InputSystem>());
        world_.log().SetMuted(true);
        world_.log().SetTap([this](std::string_view l) { log.emplace_back(l); });
        RegisterScenes(world_);
        world_.LoadSceneNow(scene);
        Frames(1);
    }

    eng::World& world() { return world_; }
    void Frames(int n, float dt = kDt) { for (int i = 0; i < n; ++i) world_.Frame(dt); }
    void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
    /// Runs frames until `pred` holds or `maxSeconds` pass; true when it held.
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds / kDt); ++i) {
            if (pred()) return true;
            world_.Frame(kDt);
        }
        return pred();
    }
    size_t Count(const std::string& needle) const {
        size_t n = 0;
        for (auto& l : log) if (l.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> log;
    eng::InputSystem* input = nullptr;

private:
    static eng::WorldConfig Config(uint64_t seed) {
        eng::WorldConfig c;
        c.seed = seed;
        return c;
    }
    eng::World world_;
};
