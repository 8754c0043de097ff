/*
 * Prints the ball's position and velocity through one scripted swipe and the two seconds after it,
 * asserting nothing.
 */
#include "MatchFixture.h"
#include "match/GoalDetermine.h"
#include "match/CameraManager.h"
#include <cstdio>
TEST(Diag, Swipe) {
    MatchWorld m;
    Shoot::share->reset(0, -20); CameraManager::share->reset();
    m.Frames(2);
    auto b = m.BallOnScreen();
    printf("ball on screen %f %f\n", b.x, b.y);
    auto* s = Shoot::share.get();
    m.Down({b.x, b.y - 100});
    m.Frames(1);
    for (int i = 1; i <= 15; ++i) {
        // From 100 below the ball the pointer climbs 40 a frame: level after i = 2.5, 100 above at
        // i = 5.
        m.Move({b.x + 2*i, b.y - 100 + 40 * i});
        m.Frames(1);
        auto p = s->_ball->position(); auto v = s->_ball->velocity();
        printf("f%d shoot=%d pos %.2f %.2f %.2f vel %.2f %.2f %.2f\n", i, s->_isShoot, p.x, p.y, p.z, v.x, v.y, v.z);
    }
    m.Up();
    for (int i = 0; i < 120; ++i) {
        m.Frames(1);
        auto p = s->_ball->position(); auto v = s->_ball->velocity();
        // Every fifth frame only, so 120 frames give 24 lines.
        if (i % 5 == 0) printf("t%d pos %.2f %.2f %.2f vel %.2f %.2f %.2f check=%d\n", i, p.x, p.y, p.z, v.x, v.y, v.z, GoalDetermine::share->_goalCheck);
    }
    for (auto& l : m.log) printf("LOG %s\n", l.substr(0, 120).c_str());
}
