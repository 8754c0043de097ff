#include "Fixture.h"
#include "engine/core/FrameProfileSeries.h"
#include <chrono>

using namespace eng;

namespace {
// Holds the thread for at least `ms` of the steady clock.
void BusyFor(double ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
}

struct SlowFrame : Component {
    double frameMs = 0, afterMs = 0;
    void OnFrame() override { BusyFor(frameMs); }
    void OnAfterFrame() override { BusyFor(afterMs); }
};
} // namespace

// Work done in a phase is counted in that phase, and the phases lie within the step.
TEST_F(WorldTest, ProfileCountsEachPhaseWhereItsWorkRan) {
    SlowFrame* c = world.CreateObject("slow")->AddComponent<SlowFrame>();
    c->frameMs = 3;
    c->afterMs = 2;
    Frames(1);
    const FrameProfile& p = world.profile();
    EXPECT_GE(p.update, 3.0);
    EXPECT_GE(p.afterFrame, 2.0);
    EXPECT_LT(p.physics + p.delayed + p.tweens, p.update); // the work is not smeared over others
    const double phases = p.sceneChange + p.firstActivation + p.physics + p.input + p.update + p.delayed +
                          p.tweens + p.animation + p.afterFrame;
    EXPECT_LE(phases, p.step + 1e-6);
    EXPECT_GE(p.step, 5.0);
}

// Each frame starts a fresh profile: a pass seen last frame is gone and the phases restart.
TEST_F(WorldTest, ProfileIsTheLastFramesOnly) {
    world.Step(1.0f / 60);
    world.profile().AddPass("scene", 1.5, -1, 3);
    world.profile().AddPass("scene", 0.5, 0.25, 1);
    world.Draw();
    EXPECT_EQ(world.profile().passCount, 1);
    EXPECT_DOUBLE_EQ(world.profile().passes[0].cpuMs, 2.0);
    EXPECT_DOUBLE_EQ(world.profile().passes[0].gpuMs, 0.25);
    EXPECT_EQ(world.profile().passes[0].draws, 4);
    Frames(1);
    EXPECT_EQ(world.profile().passCount, 0);
}

// The run's figures are per-phase medians; a pass counts over the frames that had it.
TEST(FrameProfileSeries, MediansPerPhaseAndPass) {
    FrameProfileSeries s;
    for (double ms : {1.0, 9.0, 2.0}) {
        FrameProfile p;
        p.physics = ms;
        p.step = ms * 2;
        if (ms < 5) p.AddPass("ui", ms * 10);
        s.Add(p);
    }
    EXPECT_EQ(s.frames(), 3u);
    double physics = -1, step = -1, ui = -1;
    int uiFrames = 0;
    for (const auto& m : s.Medians()) {
        if (m.name == "physics") physics = m.ms;
        if (m.name == "step") step = m.ms;
        if (m.name == "pass.ui") ui = m.ms, uiFrames = m.frames;
    }
    EXPECT_DOUBLE_EQ(physics, 2.0);
    EXPECT_DOUBLE_EQ(step, 4.0);
    EXPECT_EQ(uiFrames, 2);
    EXPECT_DOUBLE_EQ(ui, 20.0); // the upper middle of {10, 20}
    EXPECT_NE(s.Format().find("physics=2.000"), std::string::npos);
    EXPECT_NE(s.Format().find("pass.ui=20.000"), std::string::npos);
}
