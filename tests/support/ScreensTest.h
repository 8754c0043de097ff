#pragma once
// A test of the game's screens: a test world with preferences in memory, input and UI
// at 0.02 s frames, the interstitial requests of the flow counted.  The menu and
// match-flow fixtures build their scenes on it.
#include "tests/support/AdRequestCount.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace support {

class ScreensTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    TestWorld tw_{TestWorld::Screens(kDt)}; // first: the members below refer into it
    AdRequestCount ads_;
    eng::World& world = tw_.world();
    eng::PrefStore* prefs = tw_.prefs;
    eng::InputSystem* input = tw_.input;
    eng::ui::UISystem* uiSystem = tw_.ui;
    std::vector<std::string>& log = tw_.log.lines;
    int& loads = ads_.loads;
    int& shows = ads_.shows;
};

} // namespace support
