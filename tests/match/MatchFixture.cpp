/*
 * Gives tests the ball's screen point for aiming swipes, depth dropped.
 */
#include "MatchFixture.h"
#include "match/CameraManager.h"

eng::Vec2 MatchWorld::BallOnScreen() const {
    const eng::Vec3 p = CameraManager::share->_cameraMainComponent->WorldToScreenPoint(Shoot::share->_ball->position());
    return {p.x, p.y};
}
