/*
 * Checks the wall's head count, its line-up, its showing and hiding, and its materials. setWall
 * takes the ball's position and splits a pool of six players between _bodies, the ones in the
 * line, and _bodiesEditor, the spares. The helpers work out the ball and the expected line from
 * plain geometry, so the tests do not lean on the wall's own arithmetic.
 */
#include "KeeperFixture.h"
#include "engine/render/Renderer.h"
#include <cmath>
#include <set>

using eng::Vec3;

namespace {
// A ball 20 m from the goal's centre whose heading to it is `deg` (positive: ball on the -x side).
Vec3 BallAt(float deg, float dist = 20) {
    const float r = glm::radians(deg);
    return {-dist * std::sin(r), 0.11f, -dist * std::cos(r)};
}
// Counts both lists, so a spare left visible makes the total too high.
int Shown(Wall& w) {
    int n = 0;
    for (auto& r : w._bodies) n += r->activeInHierarchy();
    for (auto& r : w._bodiesEditor) n += r->activeInHierarchy();
    return n;
}
Vec3 WallPoint(Vec3 b, Vec3 post) {
    const Vec3 u = glm::normalize(post - b);
    // Dividing by u.z stretches the step until it covers exactly 11 m along z, however slanted the
    // line is. From (0, -20) to the post at x 3.66 it gives x = 3.66 * 11 / 20 = 2.013 at z -9.
    // The ball must not be level with the post, where u.z is 0.
    Vec3 i = b + u * (11 / u.z);
    i.y = 0;
    return i;
}
} // namespace

TEST(WallRule, PlayersByAngle) {
    struct Case { float deg; int n; };
    // The sign of the angle does not matter, and a limit belongs to the smaller wall: 9.9 gives
    // six players, 10 gives five. From 40 up it stays at two.
    for (const Case& c : {Case{0, 6}, Case{9.9f, 6}, Case{10, 5}, Case{-19.9f, 5}, Case{20, 4}, Case{29.9f, 4},
                          Case{30, 3}, Case{-39.9f, 3}, Case{40, 2}, Case{85, 2}})
        EXPECT_EQ(Wall::PlayersForAngle(c.deg), c.n) << c.deg;
}

TEST_F(KeeperScene, WallLinesUpElevenMetresAheadFromTheNearPost) {
    Wall& w = *kw.wall;
    w.IsWall(true);
    struct Case { float deg; int n; bool leftPost; };
    for (const Case& c : {Case{0, 6, false}, Case{25, 4, true}, Case{-15, 5, false}, Case{35, 3, true}, Case{-60, 2, false}}) {
        const Vec3 b = BallAt(c.deg);
        w.setWall(b);
        ASSERT_EQ(int(w._bodies.size()), c.n) << c.deg;
        EXPECT_EQ(Shown(w), c.n);
        const Vec3 post = (c.leftPost ? poleLeft : poleRight)->transform().position();
        const Vec3 i = WallPoint(b, post);
        const float s = c.leftPost ? 0.5f : -0.5f;
        std::set<const eng::SceneObject*> seen;
        for (int k = 0; k < c.n; ++k) {
            const Vec3 p = w._bodies[k]->transform().position();
            // Player 0 stands half a metre outside the line to the post, player 1 on it, and the
            // rest fill in towards the other post. For the ball straight ahead that is x 2.513,
            // 2.013, 1.513 and so on.
            EXPECT_NEAR(p.x, i.x - s + k * s, 1e-4f) << c.deg << " player " << k;
            EXPECT_NEAR(p.z, b.z + 11, 1e-4f);
            EXPECT_FLOAT_EQ(p.y, 0);
            seen.insert(w._bodies[k].get());
        }
        EXPECT_EQ(int(seen.size()), c.n);
        EXPECT_EQ(w._bodies.size() + w._bodiesEditor.size(), 6u);
    }
}

TEST_F(KeeperScene, WallCloseToGoalStandsBeyondTheGoalPlane) {
    kw.wall->IsWall(true);
    kw.wall->setWall({0, 0.11f, -8});
    ASSERT_FALSE(kw.wall->_bodies.empty());
    // -8 + 11 = 3, behind the goal line at z 0.
    EXPECT_NEAR(kw.wall->_bodies[0]->transform().position().z, 3, 1e-4f);
}

TEST_F(KeeperScene, WallDownShowsNobodyAndWallUpShowsThePool) {
    Wall& w = *kw.wall;
    EXPECT_EQ(Shown(w), 0); // hidden at creation
    w.IsWall(true);
    EXPECT_EQ(Shown(w), 6); // until the next setWall
    w.setWall(BallAt(0));
    EXPECT_EQ(Shown(w), 6);
    // Set directly, so nothing is hidden yet; the next setWall has to notice the lowered flag and
    // hide the players.
    w._isWall = false;
    w.setWall(BallAt(25));
    EXPECT_EQ(Shown(w), 0);
    w.OnToggle_Wall(true);
    EXPECT_EQ(Shown(w), 6);
    // The toggle showed the players, yet the flag still reads false.
    EXPECT_FALSE(w.IsWall());
}

TEST_F(KeeperScene, WallSeeThroughFromBehindTheGoal) {
    Wall& w = *kw.wall;
    ASSERT_EQ(w._renderers.size(), 6u);
    w.setWallAlpha(false);
    for (auto& r : w._renderers) {
        auto& m = r->sharedMaterials;
        EXPECT_EQ(m[2]->shader()->name, "Transparent/Diffuse");
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(m[i]->color().w, 0.4f);
        EXPECT_FLOAT_EQ(m[2]->color().x, 1); // the colour itself is kept
    }
    w.setWallAlpha(true);
    for (auto& r : w._renderers) {
        auto& m = r->sharedMaterials;
        EXPECT_EQ(m[2]->shader()->name, "Diffuse");
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(m[i]->color().w, 1);
    }
}

TEST_F(KeeperScene, WallKitAndShirtNumbers) {
    Wall& w = *kw.wall;
    std::set<int> numbers;
    // One round shows at most twelve numbers, two on each of six players, so it takes several
    // rounds to meet all twenty from 2 to 21.
    for (int round = 0; round < 20; ++round) {
        w.setWallUniform(Country::Spain);
        for (auto& r : w._renderers) {
            auto& m = r->sharedMaterials;
            ASSERT_TRUE(m[2]->mainTexture());
            EXPECT_EQ(m[2]->mainTexture()->path(), "Uniform/UniformFootball_Spain");
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(m[i]->mainTexture());
                const std::string p = m[i]->mainTexture()->path();
                ASSERT_EQ(p.rfind("Numbers/number", 0), 0u) << p;
                // 14 is the length of the prefix checked above, which leaves the digits for stoi.
                numbers.insert(std::stoi(p.substr(14)));
            }
        }
    }
    EXPECT_EQ(*numbers.begin(), 2);
    EXPECT_EQ(*numbers.rbegin(), 21);
    EXPECT_EQ(numbers.size(), 20u);
}

TEST_F(KeeperScene, KeeperKitTexture) {
    kw.keeper->setUniform(Country::Argentina);
    ASSERT_TRUE(kw.keeper->_matGK->mainTexture());
    EXPECT_EQ(kw.keeper->_matGK->mainTexture()->path(), "Uniform/UniformFootball_Argentina");
    kw.keeper->setUniform(Country::None); // no such kit: no texture
    EXPECT_FALSE(kw.keeper->_matGK->mainTexture());
}
