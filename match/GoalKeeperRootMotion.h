#pragma once
// The keeper's side steps: after each animation update it moves the keeper
// along x at the current level's step speed, against the sign of "move".
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/LevelGK.h"
#include <optional>

namespace eng::anim { class Animator; }

class GoalKeeperRootMotion : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeperRootMotion> share;

    eng::Ref<eng::anim::Animator> _animator;
    std::optional<LevelGK> _levelGK;   ///< none until the first level change
    float baseSpeed = 0.4f;            ///< m/s per unit of the level's _moveSpeed
    bool _shouldMove = true;           ///< cleared by the replay while it plays

    void OnChangeLevel(LevelGK newLevel, int level);
    void OnAnimatorMove();

    void OnCreate() override;
    void OnDestroy() override;
};
