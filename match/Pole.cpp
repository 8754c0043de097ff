/*
 * Tells goal detection which part of the frame the ball hit, then plays the bar sound and clears
 * the keeper's touch flag.
 */
#include "match/Pole.h"
#include "engine/core/SceneObject.h"
#include "match/KeeperCalls.h"

void Pole::OnContactEnter(const eng::Contact& c) {
    eng::SceneObject* other = c.other.get();
    if (!other || !other->CompareTag("Ball")) return;
    // Without contact points, the ball's own position serves as the hit point.
    if (GoalDetermine* gd = GoalDetermine::share)
        gd->hitPole(_myPole, c.points.empty() ? other->transform().position() : c.points.front().point);
    keepercalls::PlayHitBar();
    keepercalls::KeeperTouchedFrame();
}
