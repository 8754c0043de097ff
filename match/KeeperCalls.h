#pragma once
// The calls the kick, goal detection, turns and cameras make into the keeper and
// the wall, in one place.  Each does nothing when the component is absent.
#include "engine/core/Math.h"

namespace eng { class Transform; }

namespace keepercalls {
void ResetKeeper();                   ///< GoalKeeper::reset
void ResetDive();                     ///< GoalKeeperHorizontalFly::reset
void SetKeeperLevel(int level);       ///< GoalKeeperLevel::setLevel
void KeeperTouchedFrame();            ///< GoalKeeper::_isTouchedTheBall = 0
eng::Transform* KeeperBall();         ///< the keeper's ball, or null
bool HasWall();
void SetWall(bool isWall, const eng::Vec3& ballPosition); ///< IsWall, then setWall when on
void SetWallAlpha(bool isFront);      ///< Wall::setWallAlpha
void PlayHitBar();                    ///< SoundManager: Ball_Hit_Bar
} // namespace keepercalls
