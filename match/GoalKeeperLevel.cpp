/*
 * Holds the table of keeper levels and applies one of them to everything that depends on it.
 * setLevel looks up the row, remembers the computer level being left, then sets the keeper's delay
 * factor, the slide distance and both animator controllers, and finally raises EventChangeLevel.
 * Each receiver is optional: one that is absent is skipped and the level still changes.
 */
#include "match/GoalKeeperLevel.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperHorizontalFly.h"

void GoalKeeperLevel::OnCreate() {
    share = this;
    // (responsive, flyDistance, moveSpeed) per level; 13 is the level used while a human keeps goal.
    _levels = {LevelGK(1.2f, 0.5f, 0.2f), LevelGK(1.5f, 0.9f, 0.5f), LevelGK(1.8f, 1.1f, 0.8f),
               LevelGK(2.1f, 1.2f, 1.1f), LevelGK(2.4f, 1.3f, 1.4f), LevelGK(2.7f, 1.4f, 1.7f),
               LevelGK(3.0f, 1.5f, 2.0f), LevelGK(3.0f, 1.6f, 2.3f), LevelGK(3.2f, 1.7f, 2.6f),
               LevelGK(3.4f, 1.8f, 2.9f), LevelGK(3.6f, 1.9f, 3.0f), LevelGK(3.8f, 2.0f, 3.0f),
               LevelGK(4.0f, 2.1f, 3.0f), LevelGK(3.0f, 1.1f, 2.6f)};
    _level = 0;
    _previousLevel = 0;
    RegisterOperation("GoalKeeperLevel.setGKControlByHuman", std::function<void()>([this] { setGKControlByHuman(); }));
    RegisterOperation("GoalKeeperLevel.setGKPreviousLevel", std::function<void()>([this] { setGKPreviousLevel(); }));
}

// Fills only references that are still unset. Until an animator is found, setLevel leaves its
// controller alone.
void GoalKeeperLevel::OnStart() {
    if (!_animatorClone && GoalKeeperClone::share)
        _animatorClone = GoalKeeperClone::share->object().GetComponent<eng::anim::Animator>();
    if (!_animator && GoalKeeper::share) _animator = GoalKeeper::share->_animator;
}

std::optional<LevelGK> GoalKeeperLevel::getLevelGK(int level) const {
    // A negative level is refused like one beyond the table instead of reading outside it.
    if (level >= 0 && level < kLevelCount) return _levels[level];
    eng::Logf("Level {} excceed tha max level : {}", level, kLevelCount);
    return std::nullopt;
}

// A level outside the table changes nothing and raises no event. Example: going from 5 to 13
// stores 5 in _previousLevel; going back to 5 leaves it at 5, because the level being left is 13.
void GoalKeeperLevel::setLevel(int level) {
    const std::optional<LevelGK> rec = getLevelGK(level);
    if (!rec) return;
    // Leaving the human level never overwrites the computer level that came before it.
    if (_level != getMaxLevel()) _previousLevel = _level;
    _level = level;
    // Only the two lowest levels shorten the factor; every other level, the human one included,
    // uses 1.
    if (GoalKeeper* gk = GoalKeeper::share.get()) gk->_delayFactor = level == 0 ? 0.3f : level == 1 ? 0.7f : 1.0f;
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share.get()) fly->setFlyDistance(rec->_flyDistance);
    const size_t i = static_cast<size_t>(level);
    if (auto* a = _animator.get()) {
        if (i < _animatorControllers.size() && _animatorControllers[i]) a->SetController(_animatorControllers[i]);
        else eng::Logf("GoalKeeperLevel: no keeper controller for level {}", level);
    }
    if (auto* a = _animatorClone.get()) {
        if (i < _animatorControllerClones.size() && _animatorControllerClones[i]) a->SetController(_animatorControllerClones[i]);
        else eng::Logf("GoalKeeperLevel: no clone controller for level {}", level);
    }
    // Raised last, so listeners find the new level, slide distance and controllers in place.
    // GoalKeeperRootMotion takes its step speed from this record.
    EventChangeLevel.Raise(*rec, level);
}
