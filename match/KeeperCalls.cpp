/*
 * Passes each call on to the shared instance of the component concerned, fetched afresh every
 * time, so callers need no pointer to the keeper, the wall or the sound player.
 */
#include "match/KeeperCalls.h"
#include "engine/core/SceneObject.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/SoundManager.h"
#include "match/Wall.h"

namespace keepercalls {
void ResetKeeper() {
    if (auto* k = GoalKeeper::share.get()) k->reset();
}
void ResetDive() {
    if (auto* f = GoalKeeperHorizontalFly::share.get()) f->reset();
}
void SetKeeperLevel(int level) {
    if (auto* l = GoalKeeperLevel::share.get()) l->setLevel(level);
}
void KeeperTouchedFrame() {
    if (auto* k = GoalKeeper::share.get()) k->_isTouchedTheBall = 0;
}
// Null also when the keeper exists but its _ball reference is empty, so callers must test the
// result.
eng::Transform* KeeperBall() {
    GoalKeeper* k = GoalKeeper::share.get();
    eng::SceneObject* b = k ? k->_ball.get() : nullptr;
    return b ? &b->transform() : nullptr;
}
bool HasWall() { return static_cast<bool>(Wall::share); }
void SetWall(bool isWall, const eng::Vec3& ballPosition) {
    Wall* w = Wall::share.get();
    if (!w) return; // a scene without a wall (HasWall says so)
    // Both values are passed on, but ballPosition is used only when isWall is true.
    w->IsWall(isWall);
    if (isWall) w->setWall(ballPosition);
}
void SetWallAlpha(bool isFront) {
    if (auto* w = Wall::share.get()) w->setWallAlpha(isFront);
}
void PlayHitBar() {
    if (auto* s = SoundManager::share.get()) s->playSoundSFX(SOUND_NAME::Ball_Hit_Bar);
}
} // namespace keepercalls
