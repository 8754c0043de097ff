/*
 * Turns the animator's "move" value into a shift along x, using the step speed of the last level
 * announced through EventChangeLevel. Until a level has arrived it does nothing, so it subscribes
 * already in OnCreate.
 */
#include "match/GoalKeeperRootMotion.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "match/GoalKeeperLevel.h"

void GoalKeeperRootMotion::OnCreate() {
    share = this;
    if (!_animator) _animator = object().GetComponent<eng::anim::Animator>();
    GoalKeeperLevel::EventChangeLevel.Add(this, &GoalKeeperRootMotion::OnChangeLevel);
    if (auto* a = _animator.get()) a->onAnimatorMove.Add(this, &GoalKeeperRootMotion::OnAnimatorMove);
}

void GoalKeeperRootMotion::OnDestroy() {
    GoalKeeperLevel::EventChangeLevel.Remove(this, &GoalKeeperRootMotion::OnChangeLevel);
    if (auto* a = _animator.get()) a->onAnimatorMove.Remove(this, &GoalKeeperRootMotion::OnAnimatorMove);
}

void GoalKeeperRootMotion::OnChangeLevel(LevelGK newLevel, int) { _levelGK = newLevel; }

void GoalKeeperRootMotion::OnAnimatorMove() {
    eng::anim::Animator* a = _animator.get();
    if (!a || !_levelGK || !_shouldMove || !isActiveAndEnabled()) return;
    eng::Vec3 p = transform().position();
    // "move" is negated, so -1 goes towards larger x. At level 0 the speed is 0.2 * 0.4 = 0.08
    // m/s, at level 13 it is 2.6 * 0.4 = 1.04 m/s.
    p.x += _levelGK->_moveSpeed * baseSpeed * eng::Time::deltaTime() * static_cast<float>(-a->GetInteger("move"));
    transform().SetPosition(p);
}
