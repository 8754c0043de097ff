/*
 * Runs a small recorder driven by two flags. A prepared turn clears both and sets the stopping
 * line, a kick empties the lists and starts capturing, and OnAfterFrame appends one entry to each
 * list per frame. Setting shouldReplay makes OnFrame step through them. The two lists must stay
 * equal in length, since playback counts by one and ends with the other.
 */
#include "match/ShootRecord.h"
#include "engine/core/Assert.h"
#include "engine/physics/Rigidbody.h"
#include "match/Shoot.h"

namespace {
eng::Rigidbody* Ball() {
    Shoot* s = Shoot::share;
    return s ? s->_ball.get() : nullptr;
}
} // namespace

void ShootRecord::OnCreate() {
    share = this;
    ballRecordPosRot.clear();
    ballRecordSpeed.clear();
}

void ShootRecord::OnStart() {
    Shoot::EventShoot.Add(this, &ShootRecord::OnShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &ShootRecord::OnPreparedNextTurn);
}

void ShootRecord::OnDestroy() {
    Shoot::EventShoot.Remove(this, &ShootRecord::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &ShootRecord::OnPreparedNextTurn);
}

void ShootRecord::OnPreparedNextTurn() {
    shouldCapture = false;
    shouldReplay = false;
    _index = 0;
    // z is negative before the goal, so a control limit of 4 stops the recording at z -2. Without
    // a kick the previous line stays.
    if (Shoot* s = Shoot::share) ballNearLimit = -0.5f * s->_ballControlLimit;
}

void ShootRecord::OnShoot() {
    eng::Rigidbody* ball = Ball();
    if (!FK_ASSERT(ball, "the replay recorder lives in a match scene whose kick has its ball")) return;
    // A kick during a playback starts a new recording; the playback cannot go on without its frames.
    shouldReplay = false;
    _index = 0;
    posBallReplay = ball->position();
    ballRecordPosRot.clear();
    ballRecordSpeed.clear();
    shouldCapture = true;
}

void ShootRecord::OnAfterFrame() {
    if (!shouldCapture) return;
    eng::Rigidbody* ball = Ball();
    if (!FK_ASSERT(ball, "the replay recorder lives in a match scene whose kick has its ball")) return;
    const eng::Vec3 pos = ball->position();
    ballRecordPosRot.push_back({pos, eng::ToEulerDegrees(ball->rotation())});
    ballRecordSpeed.push_back({ball->velocity(), ball->angularVelocity()});
    // Tested after the frame is stored, so the one that crosses the line is still part of the
    // recording. A ball that never gets there is recorded until the next turn is prepared.
    if (pos.z >= ballNearLimit && !fullRecord) shouldCapture = false;
}

void ShootRecord::OnFrame() {
    if (!shouldReplay) return;
    eng::Rigidbody* ball = Ball();
    const int frames = int(ballRecordPosRot.size());
    if (!ball || _index >= frames) {
        // Nothing (left) to play: a replay before any kick plays nothing.
        shouldReplay = false;
        _index = 0;
        return;
    }
    // In this list `speed` holds the position and `angularSpeed` the Euler angles in degrees.
    const BallDataRecord& f = ballRecordPosRot[size_t(_index)];
    ++_index;
    ball->SetPosition(f.speed);
    ball->SetRotation(eng::EulerDegrees(f.angularSpeed));
    if (_index == frames) {
        // At least one frame was just played and both lists grow together, so back() has an entry
        // here.
        const BallDataRecord& last = ballRecordSpeed.back();
        ball->SetVelocity(last.speed);
        ball->SetAngularVelocity(last.angularSpeed);
        shouldReplay = false;
        _index = 0;
    }
}
