#pragma once
// A world with a recorder: components append what ran, tests compare the trace.
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct Trace {
    std::vector<std::string> lines;
    void operator()(std::string s) { lines.push_back(std::move(s)); }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) { if (!out.empty()) out += ' '; out += l; }
        return out;
    }
};

class WorldTest : public ::testing::Test {
protected:
    Trace trace; // outlives the world: destruction steps still record
    support::TestWorld tw_{NoCapture()};
    eng::World& world = tw_.world();
    /// Runs `n` frames of 1/60 s (or `dt`).
    void Frames(int n, float dt = 1.0f / 60.0f) { tw_.Frames(n, dt); }

private:
    // The core tests read the log themselves where they need it.
    static support::TestWorld::Options NoCapture() {
        support::TestWorld::Options o;
        o.captureLog = false;
        return o;
    }
};
