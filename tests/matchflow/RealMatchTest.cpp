// The flow inside the real match scene, after the real menu: a press on a
// control never reaches the kick, a real goal wins level 0 through goal
// detection and the automatic reset, and the overlays take the swipes after it.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widget.h"
#include "engine/ui/UISystem.h"
#include "flow/MainmenuHandler.h"
#include "flow/ModeHandler.h"
#include "match/CameraManager.h"
#include "match/GoalDetermine.h"
#include "match/Shoot.h"

#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

class RealMatch : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    support::GameWorld game_{kDt}; // first: the members below refer into it
    eng::World& world = game_.world();
    eng::PrefStore* prefs = game_.prefs;
    eng::InputSystem* input = game_.input;
    int shots = 0;
    uint64_t shotListener = 0;

    RealMatch() {
        game_.StartMatch();
        shotListener = Shoot::EventShoot.Add(nullptr, [this] { ++shots; });
    }
    ~RealMatch() override { Shoot::EventShoot.Remove(shotListener); }

    void Frames(int n) { game_.Frames(n); }
    eng::Vec2 BallOnScreen() const {
        const eng::Vec3 p =
            CameraManager::share->_cameraMainComponent->WorldToScreenPoint(Shoot::share->_ball->position());
        return {p.x, p.y};
    }
    eng::Vec2 CentreOf(const char* name) {
        auto* o = world.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<eng::ui::Widget>()->screenRect().center() : eng::Vec2{0};
    }
    void Swipe(eng::Vec2 from, eng::Vec2 to, int frames = 6) { game_.Swipe(from, to, frames, to); }
};

TEST_F(RealMatch, APressOnTheMatchControlsNeverReachesTheKick) {
    ModeHandler* mh = ModeHandler::instance.get();
    ASSERT_NE(mh, nullptr);
    const eng::Vec2 pause = CentreOf("PauseGame");
    input->Push({eng::PointerAction::Down, pause});
    Frames(1);
    // The device state still shows the press, while the state that the kick reads does not.
    EXPECT_TRUE(input->rawDown());
    EXPECT_FALSE(eng::Input::GetMouseButtonDown(0)) << "the UI took the press";
    // Dragging upward from the button, as a kick would, launches nothing.
    for (int i = 1; i <= 6; ++i) {
        input->Push({eng::PointerAction::Move, pause - eng::Vec2{40.0f * float(i), 20.0f * float(i)}});
        Frames(1);
    }
    input->Push({eng::PointerAction::Up, pause});
    Frames(1);
    EXPECT_EQ(shots, 0);

    // A tap on the control pauses; the overlay then takes a kick's swipe.
    input->Push({eng::PointerAction::Down, pause});
    Frames(1);
    input->Push({eng::PointerAction::Up, pause});
    Frames(1);
    ASSERT_TRUE(mh->PausePannel->activeInHierarchy());
    const eng::Vec2 ball = BallOnScreen();
    // Runs from 100 pixels on one side of the ball to 150 on the other, the same stroke that kicks
    // it in the next test.
    Swipe({ball.x, ball.y - 100}, {ball.x, ball.y + 150});
    EXPECT_EQ(shots, 0);
}

TEST_F(RealMatch, ARealGoalWinsLevelZeroAndTheOverlaysTakeTheNextSwipes) {
    ModeHandler* mh = ModeHandler::instance.get();
    ASSERT_NE(mh, nullptr);
    ASSERT_EQ(mh->TotalShoot, 1);
    int goals = 0;
    // Counts goals through a local captured by reference, so the listener has to go before this
    // function returns.
    const uint64_t id = GoalDetermine::EventFinishShoot.Add(nullptr, [&](bool g, Area) { goals += g ? 1 : 0; });
    // Kick until one goes in (the keeper may save some); each kick is decided and handed over.
    for (int attempt = 0; attempt < 8 && goals == 0; ++attempt) {
        const eng::Vec2 ball = BallOnScreen();
        // Cycles the aim through -25, 0 and 25 pixels so that a keeper who saves one line does not
        // save every attempt.
        const float aim = float((attempt % 3) - 1) * 25.0f;
        Swipe({ball.x, ball.y - 100}, {ball.x + aim, ball.y + 150});
        // Four seconds let the kick be decided and the next turn be prepared before the ball is
        // located again.
        Frames(int(4.0f / kDt));
    }
    // Removed ahead of the assertion, which leaves the function when it fails.
    GoalDetermine::EventFinishShoot.Remove(id);
    ASSERT_EQ(goals, 1);
    EXPECT_EQ(mh->ShootCount, 1) << "goal detection and the hand-over reached the flow";
    // How much of the success sequence has passed depends on when the goal was decided within the
    // 4 s, so either screen is accepted.
    EXPECT_TRUE(mh->Loadingpannel->activeInHierarchy() || mh->SuccessPannel->activeInHierarchy());

    // The number of attempts varies, so later swipes are compared with this count and not with a
    // fixed one.
    const int before = shots;
    const eng::Vec2 ball = BallOnScreen();
    Swipe({ball.x, ball.y - 100}, {ball.x, ball.y + 150});
    EXPECT_EQ(shots, before) << "the loading overlay takes the swipe";
    // Longer than the whole success sequence, so the panel is up and the 500 coins are paid
    // wherever the sequence stood before.
    Frames(int(6.0f / kDt));
    ASSERT_TRUE(mh->SuccessPannel->activeInHierarchy());
    EXPECT_EQ(prefs->GetInt("Coins"), 500);
    Swipe({ball.x, ball.y - 100}, {ball.x, ball.y + 150});
    EXPECT_EQ(shots, before) << "the success panel takes the swipe";
    EXPECT_EQ(mh->ShootCount, 1);
}

} // namespace
