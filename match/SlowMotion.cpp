#include "match/SlowMotion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "match/KeeperCalls.h"
#include "match/Shoot.h"

void SlowMotion::OnCreate() {
    share = this;
    _mode = "Sometimes";
    // The zone centre is this object, at the goal's centre.
    transform().SetPosition(eng::Vec3(0));
}

void SlowMotion::OnStart() { Shoot::EventShoot.Add(this, &SlowMotion::eventShootStart); }

void SlowMotion::OnDestroy() { Shoot::EventShoot.Remove(this, &SlowMotion::eventShootStart); }

void SlowMotion::reset() {
    _slowMotionActive = false;
    SetEnabled(true);
    eng::Time::SetTimeScale(1);
}

void SlowMotion::pause() {
    _currentTimeScale = eng::Time::timeScale();
    SetEnabled(false);
    eng::Time::SetTimeScale(0);
}

void SlowMotion::unPause() {
    SetEnabled(true);
    eng::Time::SetTimeScale(_currentTimeScale);
}

void SlowMotion::eventShootStart() {
    _count += 1;
    if (_slowMotionAfterCount <= 0) {
        // 0 slows every kick; a negative period is treated the same rather than dividing by it.
        _count = 0;
        _slowMotion = true;
        return;
    }
    if (_mode == "Sometimes") _slowMotion = (_count / _slowMotionAfterCount) == 1;
    else if (_mode == "Always") _slowMotion = true;
    else _slowMotion = false;
    _count = _count % _slowMotionAfterCount;
}

void SlowMotion::OnPhysicsStep() {
    eng::Time::SetTimeScale(1);
    if (!_slowMotion) return;
    if (!_slowMotionActive) {
        eng::Transform* ball = keepercalls::KeeperBall();
        if (!ball)
            if (Shoot* s = Shoot::share) ball = &s->transform();
        if (!ball) return;
        if (glm::distance(ball->position(), transform().position()) < _slowMotionRange) {
            _slowMotionTimeCount = 0;
            _slowMotionActive = true;
        } else {
            return;
        }
    }
    if (_slowMotionTimeCount < _slowMotionTime) {
        // The step's game time divided by the slow scale is the real time it took.
        _slowMotionTimeCount += eng::Time::deltaTime() / _slowMotionTimeScale;
        eng::Time::SetTimeScale(_slowMotionTimeScale);
    }
}
