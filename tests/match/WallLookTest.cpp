// The wall's players as the match shows them: one shirt number each, front and back
// alike and none twice; at the kick the players standing in the wall jump, highest
// about when the ball reaches them, while their colliders stay where the wall put them.
#include "MatchFixture.h"
#include "engine/animation/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "match/CameraManager.h"
#include "match/Wall.h"
#include "match/WallJump.h"
#include <set>

using eng::Vec3;

namespace {
// Yields null both for a null root and for a root with no descendant of that name, so a caller can
// chain it and test the result once.
eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    eng::Transform* t = root ? root->transform().FindBelow(name) : nullptr;
    return t ? &t->object() : nullptr;
}
} // namespace

TEST(WallLook, EachPlayerHasHisOwnNumberFrontAndBack) {
    // Each seed builds a fresh match, so the numbers must be distinct under five different setups
    // and not by one lucky arrangement.
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
        SCOPED_TRACE(seed);
        MatchWorld m(seed);
        ASSERT_TRUE(Wall::share);
        std::set<std::string> numbers;
        for (auto& ref : Wall::share->_renderers) {
            eng::Renderer* r = ref.get();
            ASSERT_TRUE(r);
            const auto& mats = r->sharedMaterials;
            // Slots 0 and 1 carry the number texture and slot 2 the uniform; the size check guards
            // those three indexes.
            ASSERT_GE(mats.size(), 3u);
            ASSERT_TRUE(mats[0]->mainTexture());
            ASSERT_TRUE(mats[1]->mainTexture());
            EXPECT_EQ(mats[0]->mainTexture()->path(), mats[1]->mainTexture()->path());
            // insert reports false for a path already in the set, so the failure falls on the
            // second player wearing a number and prints it.
            EXPECT_TRUE(numbers.insert(mats[0]->mainTexture()->path()).second) << mats[0]->mainTexture()->path();
            EXPECT_EQ(mats[2]->mainTexture()->path(), "Uniform/UniformFootball_Germany");
        }
        EXPECT_EQ(numbers.size(), Wall::share->_renderers.size());
    }
}

TEST(WallLook, TheWallJumpsAsTheBallComesAndItsCollidersStayDown) {
    MatchWorld m;
    Wall* wall = Wall::share;
    ASSERT_TRUE(wall);
    wall->IsWall(true);
    // The ball has to be on its spot before setWall, which is handed the ball's position. The
    // frames that follow let the figures take their stance before their heights are recorded.
    Shoot::share->reset(0, -20);
    CameraManager::share->reset();
    wall->setWall(Shoot::share->_ball->position());
    m.Frames(30);
    ASSERT_FALSE(wall->_bodies.empty());
    // The jump is read from the hips, a part below the figure, while the figure's own position
    // must not change. Both values are taken in the stance and serve as the baseline for every
    // later frame.
    struct Player { eng::SceneObject* fig; eng::SceneObject* hips; Vec3 at; float hipsY; };
    std::vector<Player> players;
    for (auto& ref : wall->_bodies) {
        eng::SceneObject* fig = ref.get();
        ASSERT_TRUE(fig && fig->activeInHierarchy());
        eng::SceneObject* hips = Below(fig, "hips");
        ASSERT_TRUE(hips);
        players.push_back({fig, hips, fig->transform().position(), hips->transform().position().y});
    }
    eng::SceneObject* idle = wall->_bodiesEditor.empty() ? nullptr : wall->_bodiesEditor.front().get();

    // A kick straight at the wall: the ball covers the 11 m in 11 / 24 s.
    const eng::Vec2 ball = m.BallOnScreen();
    // The finger goes down 40 below the ball and rises 90 a frame: offsets 50, 140, 230, 320. The
    // first move already crosses the ball, and the loop ends as soon as the kick is launched, so
    // the time counted below starts there.
    m.Down(ball + eng::Vec2(0, -40));
    m.Frames(1);
    for (int i = 1; i <= 4 && !Shoot::share->_isShoot; ++i) {
        m.Move(ball + eng::Vec2(0, -40 + 90.0f * float(i)));
        m.Frames(1);
    }
    ASSERT_TRUE(Shoot::share->_isShoot);
    if (idle) {
        ASSERT_TRUE(idle->GetComponent<WallJump>());
        // A negative pending() means that no jump is waiting for this player.
        EXPECT_LT(idle->GetComponent<WallJump>()->pending(), 0) << "a player out of the wall stays put";
    }
    // Uses the speed the kick really got. At 24 this gives about 0.46 s, so a peak between roughly
    // 0.34 and 0.58 s passes.
    const float arrive = 11.0f / Shoot::share->_zVelocity;
    float highest = 0, highestAt = 0;
    for (int f = 1; f <= 60; ++f) {
        m.Frames(1);
        const float t = float(f) * MatchWorld::kDt;
        for (const Player& p : players) {
            const float rise = p.hips->transform().position().y - p.hipsY;
            // Keeps the highest rise over all the players; the strict comparison leaves the time
            // at the first frame that reached it.
            if (rise > highest) {
                highest = rise;
                highestAt = t;
            }
            EXPECT_LT(glm::distance(p.fig->transform().position(), p.at), 1e-5f) << "the collider's object moved";
        }
    }
    EXPECT_GT(highest, 0.15f) << "they leave the ground";
    EXPECT_NEAR(highestAt, arrive, 0.12f) << "highest as the ball reaches the wall";
    // Back in the stance by the next turn.
    m.Frames(60);
    // The figures did not move, so hips back at their old height mean that the pose itself has
    // ended; the animator state confirms it.
    for (const Player& p : players) {
        EXPECT_NEAR(p.hips->transform().position().y, p.hipsY, 1e-3f);
        EXPECT_TRUE(p.fig->GetComponent<eng::anim::Animator>()->GetCurrentAnimatorStateInfo().IsName("wall_stand"));
    }
}
