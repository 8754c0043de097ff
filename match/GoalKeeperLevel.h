#pragma once
// The fourteen keeper difficulty levels (0..12 for the computer, 13 while a
// human keeps goal) and the switch between them: dive window, slide distance,
// side-step speed and the keeper's and clone's animator controllers.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "match/LevelGK.h"
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace eng::anim { class Animator; class Controller; }

class GoalKeeperLevel : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeperLevel> share;
    /// Raised by every successful setLevel with the level's record and number.
    static inline thread_local eng::Event<LevelGK, int> EventChangeLevel;

    static constexpr int kLevelCount = 14;
    std::array<LevelGK, kLevelCount> _levels{};
    /// Keeper and clone controllers per level (scene values, 14 each).
    std::vector<std::shared_ptr<const eng::anim::Controller>> _animatorControllers;
    std::vector<std::shared_ptr<const eng::anim::Controller>> _animatorControllerClones;
    eng::Ref<eng::anim::Animator> _animator;       ///< the keeper's
    eng::Ref<eng::anim::Animator> _animatorClone;  ///< the clone's (found when first active)
    int _level = 0;
    int _previousLevel = 0;

    int getMaxLevel() const { return kLevelCount - 1; }
    /// The row of `level`; none (and a warning line) when it is beyond the table.
    std::optional<LevelGK> getLevelGK(int level) const;
    void setLevel(int level);
    void setGKControlByHuman() { setLevel(getMaxLevel()); }
    void setGKPreviousLevel() { setLevel(_previousLevel); }

    void OnCreate() override;
    void OnStart() override;
};
