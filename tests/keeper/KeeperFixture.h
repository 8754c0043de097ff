#pragma once
// A match scene cut down to what the keeper and the wall read: the goal posts,
// a ball with its rigid body, the ball-target marker, and everything
// BuildKeeperAndWall creates (with the generated animations).  On tests/support/TestWorld.h.
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/GKDebug.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/GoalKeeperRootMotion.h"
#include "match/Shoot.h"
#include "match/Wall.h"
#include "scenes/KeeperSetup.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class KeeperScene : public ::testing::Test {
protected:
    static constexpr float kStep = 0.008f;
    support::TestWorld tw_{support::TestWorld::Headless(1, kStep)}; // first: the members below refer into it
    eng::World& world = tw_.world();
    std::vector<std::string>& log = tw_.log.lines;
    eng::SceneObject* poleLeft = nullptr;
    eng::SceneObject* poleRight = nullptr;
    eng::SceneObject* ball = nullptr;
    eng::Rigidbody* ballBody = nullptr;
    eng::SceneObject* marker = nullptr;
    KeeperAndWall kw;

    void SetUp() override {
        poleLeft = world.CreateObject("PoleLeft");
        poleLeft->transform().SetPosition({-3.66f, 0, 0});
        poleRight = world.CreateObject("PoleRight");
        poleRight->transform().SetPosition({3.66f, 0, 0});
        ball = world.CreateObject("Ball");
        ball->SetTag("Ball");
        ballBody = ball->AddComponent<eng::Rigidbody>();
        ballBody->useGravity = false;
        ballBody->continuous = true;
        ball->AddComponent<eng::SphereCollider>()->radius = 0.11f;
        ballBody->SetPosition({0, 0.11f, -20});
        marker = world.CreateObject("BallTarget");
        kw = BuildKeeperAndWall(world, poleLeft, poleRight);
        kw.keeper->_ball = ball;
        kw.keeper->_ballTarget = marker;
        world.Frame(0.016f); // first activation, then the end-of-frame start-up routines
    }

    eng::anim::Animator& animator() { return *kw.keeper->_animator; }
    bool InState(const char* s) { return animator().GetCurrentAnimatorStateInfo(0).IsName(s); }
    float KeeperX() { return kw.keeper->transform().position().x; }
    void SetMarker(eng::Vec3 p) { marker->transform().SetPosition(p); }
    /// The ball at `from` moving at `vel`, the marker at `target`, the keeper reset and the kick raised.
    void Kick(eng::Vec3 from, eng::Vec3 vel, eng::Vec3 target) {
        ballBody->SetPosition(from);
        ballBody->SetVelocity(vel);
        SetMarker(target);
        kw.fly->reset();
        kw.keeper->reset();
        Shoot::EventShoot.Raise();
    }
    void Steps(int n) { tw_.Frames(n); }
    bool Logged(const std::string& s) const { return tw_.log.HasPart(s); }
};
