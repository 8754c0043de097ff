#include "match/KeeperCalls.h"
#include "match/SoundManager.h"

// The keeper and wall implementations arrive from their own branch; until then
// these calls have no receiver.
namespace keepercalls {
void ResetKeeper() {}
void ResetDive() {}
void SetKeeperLevel(int) {}
void KeeperTouchedFrame() {}
eng::Transform* KeeperBall() { return nullptr; }
bool HasWall() { return false; }
void SetWall(bool, const eng::Vec3&) {}
void SetWallAlpha(bool) {}
void PlayHitBar() {
    if (auto* s = SoundManager::share.get()) s->playSoundSFX(SOUND_NAME::Ball_Hit_Bar);
}
} // namespace keepercalls
