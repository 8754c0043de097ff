/*
 * Follows a keeper level from setLevel out to the keeper, the dive, the root motion and the two
 * animators, and checks the ways a level is chosen: directly, by human control and by the debug
 * panel's slider. The fixture has already run one frame when a test body starts, so the panel has
 * applied level 2 by then.
 */
#include "KeeperFixture.h"

TEST_F(KeeperScene, LevelTableSetsWindowSlideAndControllers) {
    // The first three values are compared with the level's record, while delay shows only on the
    // keeper after setLevel.
    struct Row { int level; float responsive, move, fly, delay; };
    const Row table[] = {
        {0, 1.2f, 0.2f, 0.5f, 0.3f}, {1, 1.5f, 0.5f, 0.9f, 0.7f}, {2, 1.8f, 0.8f, 1.1f, 1},
        {3, 2.1f, 1.1f, 1.2f, 1},    {4, 2.4f, 1.4f, 1.3f, 1},    {5, 2.7f, 1.7f, 1.4f, 1},
        {6, 3.0f, 2.0f, 1.5f, 1},    {7, 3.0f, 2.3f, 1.6f, 1},    {8, 3.2f, 2.6f, 1.7f, 1},
        {9, 3.4f, 2.9f, 1.8f, 1},    {10, 3.6f, 3.0f, 1.9f, 1},   {11, 3.8f, 3.0f, 2.0f, 1},
        {12, 4.0f, 3.0f, 2.1f, 1},   {13, 3.0f, 2.6f, 1.1f, 1},
    };
    for (const Row& r : table) {
        const auto rec = kw.level->getLevelGK(r.level);
        ASSERT_TRUE(rec) << r.level;
        EXPECT_FLOAT_EQ(rec->_responsive, r.responsive) << r.level;
        EXPECT_FLOAT_EQ(rec->_moveSpeed, r.move) << r.level;
        EXPECT_FLOAT_EQ(rec->_flyDistance, r.fly) << r.level;
        kw.level->setLevel(r.level);
        EXPECT_EQ(kw.level->_level, r.level);
        EXPECT_FLOAT_EQ(kw.keeper->_delayFactor, r.delay) << r.level;
        EXPECT_FLOAT_EQ(kw.fly->_deltaDistance, r.fly) << r.level;
        ASSERT_TRUE(kw.rootMotion->_levelGK);
        EXPECT_FLOAT_EQ(kw.rootMotion->_levelGK->_moveSpeed, r.move) << r.level;
        EXPECT_EQ(animator().controller()->name, "GK_Level" + std::to_string(r.level));
        EXPECT_EQ(kw.clone->object().GetComponent<eng::anim::Animator>()->controller()->name,
                  "GKClone_Level" + std::to_string(r.level));
    }
    // 13 is the top index, not the count: the table runs from 0 to 13, which is 14 rows.
    EXPECT_EQ(kw.level->getMaxLevel(), 13);
}

TEST_F(KeeperScene, DiveWindowShrinksAsTheLevelRises) {
    auto* clone = kw.clone->object().GetComponent<eng::anim::Animator>();
    float previous = 1e9f;
    // Stops at 12 because level 13, the human one, drops back to a _responsive of 3.0. Levels 6
    // and 7 share that value too, yet their lengths must still differ.
    for (int level = 0; level <= 12; ++level) {
        kw.level->setLevel(level);
        const float len = clone->GetCurrentAnimatorStateInfo().length;
        EXPECT_LT(len, previous) << level;
        previous = len;
    }
}

TEST_F(KeeperScene, LevelBeyondTheTableWarnsAndChangesNothing) {
    kw.level->setLevel(4);
    int heard = 0;
    // The event is static and this listener refers to a local, so the Clear at the end must run.
    // The body uses EXPECT alone, which does not return early on a failure.
    GoalKeeperLevel::EventChangeLevel.Add(nullptr, [&](LevelGK, int) { ++heard; });
    kw.level->setLevel(14);
    EXPECT_TRUE(Logged("Level 14 excceed tha max level : 14"));
    kw.level->setLevel(-1);
    EXPECT_EQ(kw.level->_level, 4);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(kw.level->getLevelGK(20));
    EXPECT_TRUE(Logged("Level 20 excceed tha max level : 14"));
    GoalKeeperLevel::EventChangeLevel.Clear();
}

TEST_F(KeeperScene, HumanLevelKeepsThePreviousComputerLevel) {
    kw.level->setLevel(5);
    kw.fly->IsAIControl(false);
    EXPECT_EQ(kw.level->_level, 13);
    EXPECT_EQ(kw.level->_previousLevel, 5);
    // Choosing 13 while already on 13 must not store 13 as the previous level, or computer control
    // could not get back to 5.
    kw.level->setLevel(13);
    EXPECT_EQ(kw.level->_previousLevel, 5);
    kw.fly->IsAIControl(true);
    EXPECT_EQ(kw.level->_level, 5);
    kw.level->setGKControlByHuman();
    kw.level->setGKPreviousLevel();
    EXPECT_EQ(kw.level->_level, 5);
}

TEST_F(KeeperScene, PanelFractionMapsOntoTheLevels) {
    struct Case { float val; int level; };
    // The fraction times 13 is cut down, not rounded: 0.2 gives 2.6 and level 2, 0.3 gives 3.9 and
    // level 3. Values below 0 or above 1 stop at the end levels.
    for (const Case& c : {Case{0, 0}, Case{0.2f, 2}, Case{0.25f, 3}, Case{0.3f, 3}, Case{1, 13},
                          Case{-0.5f, 0}, Case{7, 13}}) {
        kw.gkDebug->onValueChanged_LevelGK(c.val);
        EXPECT_EQ(kw.level->_level, c.level) << c.val;
    }
    // Every level's slider value maps back onto the same level.
    for (int level = 0; level <= 13; ++level) {
        // Dividing by 13 and multiplying back in floats could land just under a whole number, and
        // cutting down would then lose a level.
        kw.gkDebug->onValueChanged_LevelGK(static_cast<float>(level) / 13.0f);
        EXPECT_EQ(kw.level->_level, level);
    }
    kw.gkDebug->onValueChange_PredictFactor(0);
    EXPECT_FLOAT_EQ(kw.keeper->_predictFactor, 1);
    kw.gkDebug->onValueChange_PredictFactor(1);
    EXPECT_FLOAT_EQ(kw.keeper->_predictFactor, 20);
    kw.gkDebug->onValueChange_PredictFactor(0.5f);
    EXPECT_FLOAT_EQ(kw.keeper->_predictFactor, 10);
}

TEST_F(KeeperScene, PanelWithoutLevelComponentDoesNothing) {
    eng::Destroy(&kw.level->object());
    // The destruction has to finish within this frame, so that share reads empty below.
    world.Frame(0.016f);
    ASSERT_FALSE(GoalKeeperLevel::share);
    kw.gkDebug->onValueChanged_LevelGK(0.5f); // must not touch a destroyed level
    SUCCEED();
}

TEST_F(KeeperScene, PanelStartUpAppliesItsSlidersAtTheEndOfTheFirstFrame) {
    // The sliders are bound: predict factor slider 0 -> 1, level slider 2/13 -> level 2.
    EXPECT_FLOAT_EQ(kw.keeper->_predictFactor, 1);
    EXPECT_EQ(kw.level->_level, 2);
    ASSERT_TRUE(kw.gkDebug->_sliderLevelGK && kw.gkDebug->_labelLevelGK && kw.gkDebug->_labelPredictFactor);
    EXPECT_FLOAT_EQ(kw.gkDebug->_sliderLevelGK->value(), 2.0f / 13);
    EXPECT_EQ(kw.gkDebug->_labelLevelGK->text, "2");
    EXPECT_EQ(kw.gkDebug->_labelPredictFactor->text, "1");
    // A level set elsewhere shows on the panel and settles the slider.
    kw.level->setLevel(9);
    EXPECT_FLOAT_EQ(kw.gkDebug->_sliderLevelGK->value(), 9.0f / 13);
    EXPECT_EQ(kw.gkDebug->_labelLevelGK->text, "9");
    // Moving the slider must not feed a different level back.
    EXPECT_EQ(kw.level->_level, 9);
}
