// The tuning panels in a match scene: number formats, slider mappings, the
// contact sounds, the keeper panel's controls and the switch that opens them.
#include "match/DevTools.h"
#include "../ai/SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/DebugFormat.h"
#include "match/DebugPanels.h"
#include "match/GKHorizontalFlyDebug.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/ShootAI.h"
#include "match/ShootAIDebug.h"
#include "match/ShootDebug.h"
#include "match/SoundManager.h"

namespace {

// Builds the Demo scene anew for each test and keeps plain pointers to three panel components in
// it. The scene member exists before SetUp looks them up; if one is missing, the fatal assert
// there keeps the test body from running.
class Panels : public ::testing::Test {
protected:
    SceneWorld s{"Demo"};
    ShootDebug* shoot = nullptr;
    ShootAIDebug* ai = nullptr;
    GKHorizontalFlyDebug* fly = nullptr;

    void SetUp() override {
        shoot = s.world().FindComponent<ShootDebug>();
        ai = s.world().FindComponent<ShootAIDebug>();
        fly = GKHorizontalFlyDebug::share;
        ASSERT_TRUE(shoot && ai && fly);
    }
    // An empty reference gives a fixed text instead of being dereferenced, so a missing label
    // fails as an ordinary string mismatch.
    std::string Label(const eng::Ref<eng::ui::Text>& t) { return t ? t->text : "<none>"; }
    eng::SceneObject* Tagged(const char* tag) {
        eng::SceneObject* o = s.world().CreateObject(std::string("Hit") + tag);
        o->SetTag(tag);
        return o;
    }
};

} // namespace

TEST(PanelFormats, NumbersAsThePanelsWriteThem) {
    // twoTwo pads the whole part to two digits, the sign not counted: -5.5 gives -05.50, while
    // 123.456 keeps its three digits. four keeps trailing zeros and shortest drops them. 0.275f is
    // stored slightly above 0.275, so two decimals round it up to 00.28.
    struct Case { float v; const char* twoTwo; const char* four; const char* shortest; };
    const Case cases[] = {
        {5.5f, "05.50", "5.5000", "5.5"},
        {24, "24.00", "24.0000", "24"},
        {0, "00.00", "0.0000", "0"},
        {0.275f, "00.28", "0.2750", "0.275"},
        {123.456f, "123.46", "123.4560", "123.456"},
        {-5.5f, "-05.50", "-5.5000", "-5.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debugformat::TwoDigitsTwoDecimals(c.v), c.twoTwo) << c.v;
        EXPECT_EQ(debugformat::FourDecimals(c.v), c.four) << c.v;
        EXPECT_EQ(debugformat::Shortest(c.v), c.shortest) << c.v;
    }
}

TEST_F(Panels, HiddenUntilTheSwitchOpensThemAllTogether) {
    const char* names[] = {"ShootDebugPanel", "ShootAIDebugPanel", "GKHorizontalFlyDebugPanel", "GKDebugPanel"};
    EXPECT_FALSE(s.world().Find("ToggleDebugPanels")) << "the tools are off the player's screen";
    // The switch is on screen while this object lives, but the panels stay closed until the
    // operation is called. One call turns all four, and the next turns them back.
    DevTools::ShownWhileAlive tools;
    for (const char* n : names) EXPECT_FALSE(s.world().Find(n)) << n;
    ASSERT_TRUE(s.world().Find("ToggleDebugPanels"));
    s.world().operations().Call("DebugPanels.ToggleDebugPanels");
    for (const char* n : names) EXPECT_TRUE(s.world().Find(n)) << n;
    s.world().operations().Call("DebugPanels.ToggleDebugPanels");
    for (const char* n : names) EXPECT_FALSE(s.world().Find(n)) << n;
}

TEST_F(Panels, KickPanelMapsItsSlidersOntoTheKick) {
    Shoot* k = Shoot::share;
    // Start-up: both spot sliders in the middle, the kick's own spot untouched.
    EXPECT_FLOAT_EQ(shoot->_sliderBallZ->value(), 0.5f);
    EXPECT_FLOAT_EQ(shoot->_sliderBallX->value(), 0.5f);
    const eng::Vec3 placed = k->_ball->position();
    EXPECT_FLOAT_EQ(k->_ballPostitionZ, placed.z);
    EXPECT_FLOAT_EQ(k->_ballPostitionX, placed.x);
    shoot->OnChange_SliderBallZ(0.5f); // moved by a tester: z -20 (distance 10..30)
    shoot->OnChange_SliderBallX(0.5f); // x 0 (-15..15)
    EXPECT_FLOAT_EQ(k->_ballPostitionZ, -20);
    EXPECT_FLOAT_EQ(k->_ballPostitionX, 0);

    struct ZCase { float val; float z; const char* label; };
    // The distance is 10 + 20 * val, cut to whole metres and negated: 0.77 gives 25.4, so z is
    // -25. Exactly 0 is a special case that gives 16.5 m instead of 10, which the neighbouring
    // value 0.001 brings out.
    for (const ZCase c : {ZCase{0, -16.5f, "16.50m"}, ZCase{0.001f, -10, "10.00m"}, ZCase{0.77f, -25, "25.00m"},
                          ZCase{1, -30, "30.00m"}}) {
        shoot->OnChange_SliderBallZ(c.val);
        EXPECT_FLOAT_EQ(k->_ballPostitionZ, c.z) << c.val;
        EXPECT_EQ(Label(shoot->_labelBallZ), c.label);
    }
    shoot->OnChange_SliderBallX(0.75f); // lerp(-15, 15, 0.75) = 7.5 -> 7
    EXPECT_FLOAT_EQ(k->_ballPostitionX, 7);
    EXPECT_EQ(Label(shoot->_labelBallX), "07.00m");
    shoot->OnChange_SliderBallX(0.2f); // -9 -> -9
    EXPECT_FLOAT_EQ(k->_ballPostitionX, -9);

    // 0.55 on a scale of 10 is 5.5, cut to 5. From limit to slider the same scale is divided out,
    // so 6 puts the slider at 0.6.
    shoot->OnChange_SliderBallControlLimit(0.55f);
    EXPECT_FLOAT_EQ(k->_ballControlLimit, 5);
    EXPECT_EQ(Label(shoot->_labelBallControlLimit), "5");
    shoot->OnChangeBallControlLimit(6);
    EXPECT_FLOAT_EQ(shoot->_sliderBallControlLimit->value(), 0.6f);

    // The speed is 18 + 12 * val, so 0.5 gives 24. The reset below sets its own speed, so the
    // slider is compared with the inverse, (speed - 18) / 12, rather than a fixed number.
    shoot->OnChange_SlideSpeedZ(0.5f);
    EXPECT_FLOAT_EQ(k->_zVelocity, 24);
    EXPECT_EQ(Label(shoot->_labelSpeedZ), "24.00m");
    k->reset(3, -12); // a new speed for the turn moves the speed slider
    EXPECT_NEAR(shoot->_sliderVelocityZ->value(), (k->_zVelocity - 18) / 12, 1e-5f);
    // A new spot does not move the spot sliders.
    EXPECT_FLOAT_EQ(shoot->_sliderBallX->value(), 0.5f);
}

TEST_F(Panels, ContactSoundsForWallAndNetOnly) {
    SoundManager* sm = SoundManager::share;
    ASSERT_TRUE(sm); // every match scene has its sound manager
    struct Case { const char* tag; SOUND_NAME sound; };
    for (const Case c : {Case{"Player", SOUND_NAME::None}, Case{"Obstacle", SOUND_NAME::None},
                         Case{"Wall", SOUND_NAME::Ball_Hit_Player_Wall}, Case{"Net", SOUND_NAME::Ball_Hit_Net}}) {
        eng::Contact contact;
        contact.other = Tagged(c.tag);
        // An id found in soundSFX after the contact counts as played, so both are erased first; an
        // entry left by an earlier case would be mistaken for a new one. None equals neither id,
        // so both counts must then be 0.
        for (SOUND_NAME id : {SOUND_NAME::Ball_Hit_Player_Wall, SOUND_NAME::Ball_Hit_Net}) sm->soundSFX.erase(id);
        shoot->OnBallContact(contact);
        for (SOUND_NAME id : {SOUND_NAME::Ball_Hit_Player_Wall, SOUND_NAME::Ball_Hit_Net})
            EXPECT_EQ(sm->soundSFX.count(id), id == c.sound ? 1u : 0u) << c.tag;
    }
    // Without a sound manager nothing is played and nothing breaks.
    eng::Destroy(&sm->object());
    // A frame has to run before the destroyed manager is gone and share is empty. The contact
    // after that has no expectation: the test passes if the call returns.
    s.Frames(1);
    ASSERT_FALSE(SoundManager::share);
    eng::Contact contact;
    contact.other = Tagged("Wall");
    shoot->OnBallContact(contact);
}

TEST_F(Panels, ComputerShooterPanelWritesTheShooter) {
    ShootAI* k = ShootAI::shareAI;
    struct Dir { int val; Direction d; };
    // 0 is left, 1 is right, and the values outside that pair, 5 and -1, give both. Because -1
    // comes last, the kick further down runs with Both.
    for (const Dir c : {Dir{0, Direction::Left}, Dir{1, Direction::Right}, Dir{5, Direction::Both}, Dir{-1, Direction::Both}}) {
        ai->onValueChanged_PopupShootDirection(c.val);
        EXPECT_EQ(k->_shootDirection, c.d) << c.val;
    }
    ai->onChange_CurveLevel(0.3f);
    ai->onChange_Difficulty(0.9f);
    ai->onChange_TestForceGKAI(true);
    EXPECT_FLOAT_EQ(k->_curveLevel, 0.3f);
    EXPECT_FLOAT_EQ(k->_difficulty, 0.9f);
    EXPECT_TRUE(k->willBeShootByUser);
    // Halfway between 0.145 and 4.3 is 2.2225. The end height has its own upper limit, 3.5,
    // reached at slider value 1.
    ai->onChange_yMiddle(0.5f);
    EXPECT_FLOAT_EQ(k->yMiddle, 0.145f + (4.3f - 0.145f) * 0.5f);
    EXPECT_EQ(Label(ai->_labelYMiddle), debugformat::Shortest(k->yMiddle));
    ai->onChange_yEnd(1);
    EXPECT_FLOAT_EQ(k->yEnd, 3.5f);

    // A kick's bend lands on the range slider between the kick's limits.
    ai->OnClick_Shoot();
    EXPECT_TRUE(k->_isShootByAI);
    EXPECT_EQ(k->_shootDirection, Direction::Both);
    // The bend is read back from the label and formatted again; equal text proves the four-decimal
    // form. The label is rounded, so the slider is compared with a tolerance of 0.001.
    const std::string label = Label(ai->_labelCurve);
    const float bend = std::stof(label);
    EXPECT_EQ(label, debugformat::FourDecimals(bend));
    EXPECT_NEAR(ai->_sliderCurveRange->value(), (bend - k->_maxLeft) / (k->_maxRight - k->_maxLeft), 1e-3f);
}

TEST_F(Panels, KeeperPanelFollowsTheDiveDistanceAndSwitchesTheStepControls) {
    GoalKeeperHorizontalFly* dive = GoalKeeperHorizontalFly::share;
    dive->setFlyDistance(1.1f);
    // The slider spans distances 0 to 4, so 1.1 / 4 = 0.275; further down, 0.5 gives 2 in the
    // other direction.
    EXPECT_NEAR(fly->_sliderGKDeltaDistance->value(), 0.275f, 1e-5f);
    EXPECT_FLOAT_EQ(dive->_deltaDistance, 1.1f); // the slider does not write back
    EXPECT_EQ(Label(fly->_labelGKDeltaDistance), "1.1") << "the label follows a level change";
    // 5 lies past the slider's end, so the slider stops at 1 while the distance stays 5. If the
    // slider wrote its value back, the distance would drop to 4.
    dive->setFlyDistance(5);
    EXPECT_FLOAT_EQ(fly->_sliderGKDeltaDistance->value(), 1);
    EXPECT_FLOAT_EQ(dive->_deltaDistance, 5);
    EXPECT_EQ(Label(fly->_labelGKDeltaDistance), "5");

    fly->onValueChange_GKDeltaDistance(0.5f);
    EXPECT_FLOAT_EQ(dive->_deltaDistance, 2);
    EXPECT_EQ(Label(fly->_labelGKDeltaDistance), "2");

    // Taking over the keeper turns his AI control off, shows the two step controls and hides the
    // shoot button. Switching back must undo all of this, so the same four things are checked
    // again.
    fly->OnToggle_BeGoalKeeper(true);
    EXPECT_FALSE(dive->IsAIControl());
    EXPECT_TRUE(s.world().Find("OnClick_GKMoveLeft"));
    EXPECT_TRUE(s.world().Find("OnClick_GKMoveRight"));
    EXPECT_FALSE(fly->_buttonShoot->activeSelf());
    fly->OnToggle_BeGoalKeeper(false);
    EXPECT_TRUE(dive->IsAIControl());
    EXPECT_FALSE(s.world().Find("OnClick_GKMoveLeft"));
    EXPECT_FALSE(s.world().Find("OnClick_GKMoveRight"));
    EXPECT_TRUE(fly->_buttonShoot->activeSelf());
}
