/*
 * Captures the keeper frame by frame from a kick until the next turn is prepared, then can play
 * that back. OnAfterFrame drives both jobs: capture appends to parallel lists, and playback reads
 * them at _index while _timer scrubs the animator's own recording. Replay switches off the scripts
 * that would move the keeper, and StopReplay switches them on again. The lists survive a playback,
 * so the same kick can be shown repeatedly until the next one clears them.
 */
#include "match/GoalKeeperRecord.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperRootMotion.h"
#include "match/Shoot.h"

PositionRotationData::PositionRotationData(const eng::SceneObject* o) {
    // A missing bone keeps the defaults, zero position and identity rotation, so its arm still
    // gets an entry for the frame and the lists stay in step.
    if (!o) return;
    pos = o->transform().localPosition();
    rot = o->transform().localRotation();
}

// Copies the bones' values at this moment, not references to them, so later animation does not
// alter the record.
BoneData::BoneData(const ArmSystem& arm)
    : bone1(arm.bone1.get()), bone2(arm.bone2.get()), bone3(arm.bone3.get()) {}

void GoalKeeperRecord::OnCreate() {
    share = this;
    positionGK.clear();
    boneLeftRecord.clear();
    boneRightRecord.clear();
    _deltaTimeRecord.clear();
}

void GoalKeeperRecord::OnStart() {
    Shoot::EventShoot.Add(this, &GoalKeeperRecord::OnShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &GoalKeeperRecord::OnPreparedNextTurn);
    // The references are taken once, here; without a keeper at this point there is no animator to
    // record and no position to store.
    if (GoalKeeper* gk = GoalKeeper::share) {
        _animatorGK = gk->_animator;
        _transGK = &gk->object();
        armLeft = gk->armLeft;
        armRight = gk->armRight;
    }
}

void GoalKeeperRecord::OnDestroy() {
    Shoot::EventShoot.Remove(this, &GoalKeeperRecord::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &GoalKeeperRecord::OnPreparedNextTurn);
}

void GoalKeeperRecord::OnShoot() {
    // A kick during a playback (the ball is live again after the replay's placement) gets
    // the keeper back at once: it must not stay switched off for a real kick.
    if (shouldReplay) StopReplay();
    // The lists are emptied before the first capture so that index 0 is the first frame of this
    // kick.
    shouldCapture = true;
    positionGK.clear();
    boneLeftRecord.clear();
    boneRightRecord.clear();
    _deltaTimeRecord.clear();
    if (eng::anim::Animator* a = _animatorGK.get()) {
        a->StartRecording(0);
        eng::Log("Start Record time : " + fmt::format("{}", a->recorderStartTime()));
    }
}

// One entry per list and frame: the same index must mean the same frame in all of them, because
// DoReplay reads them together.
void GoalKeeperRecord::OnAfterFrame() {
    if (shouldCapture) {
        if (eng::SceneObject* gk = _transGK.get()) positionGK.push_back(gk->transform().position());
        boneLeftRecord.emplace_back(armLeft);
        boneRightRecord.emplace_back(armRight);
        _deltaTimeRecord.push_back(eng::Time::deltaTime());
    }
    if (shouldReplay) DoReplay();
}

// Closes the recording, which fixes the stop time that DoReplay compares with. It also ends any
// playback, so Replay has to be called after this event.
void GoalKeeperRecord::OnPreparedNextTurn() {
    shouldCapture = false;
    if (eng::anim::Animator* a = _animatorGK.get()) {
        a->StopRecording();
        eng::Log("End Record time : " + fmt::format("{}", a->recorderStopTime()));
    }
    StopReplay();
}

void GoalKeeperRecord::Replay() {
    // The keeper, its side steps and its slide would otherwise write positions that compete with
    // the recorded ones.
    if (GoalKeeper* gk = GoalKeeper::share) gk->SetEnabled(false);
    if (GoalKeeperRootMotion* rm = GoalKeeperRootMotion::share) rm->_shouldMove = false;
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->SetEnabled(false);
    if (eng::anim::Animator* a = _animatorGK.get()) {
        _currentState = a->GetCurrentAnimatorStateInfo(0).shortNameHash;
        a->StartPlayback();
    }
    shouldReplay = true;
    _timer = 0;
    _index = 0;
}

// Plays one captured frame per call, whatever the current frame rate. The time is set before it is
// advanced: recorded frame times of 0.02 and 0.03 scrub the animator to 0, 0.02 and 0.05 in turn.
void GoalKeeperRecord::DoReplay() {
    eng::anim::Animator* a = _animatorGK.get();
    if (a) a->SetPlaybackTime(_timer);
    const size_t i = size_t(_index);
    if (i < positionGK.size())
        if (eng::SceneObject* gk = _transGK.get()) gk->transform().SetPosition(positionGK[i]);
    if (i < boneLeftRecord.size()) ApplyBoneRecordedData(armLeft, boneLeftRecord[i]);
    if (i < boneRightRecord.size()) ApplyBoneRecordedData(armRight, boneRightRecord[i]);
    if (i < _deltaTimeRecord.size()) _timer += _deltaTimeRecord[i];
    ++_index;
    // With no animator the stop time is 0, so playback ends in its first call.
    const float stop = a ? a->recorderStopTime() : 0.0f;
    if (_timer >= stop) {
        _timer = stop;
        StopReplay();
    }
}

void GoalKeeperRecord::ApplyBoneRecordedData(const ArmSystem& solver, const BoneData& boneData) {
    if (eng::SceneObject* b = solver.bone1.get()) b->transform().SetLocalRotation(boneData.bone1.rot);
    if (eng::SceneObject* b = solver.bone2.get()) b->transform().SetLocalRotation(boneData.bone2.rot);
    if (eng::SceneObject* b = solver.bone3.get()) b->transform().SetLocalRotation(boneData.bone3.rot);
}

// Also runs at every new turn and not just after a playback, so it must work when nothing was
// being replayed.
void GoalKeeperRecord::StopReplay() {
    if (eng::anim::Animator* a = _animatorGK.get()) a->StopPlayback();
    shouldReplay = false;
    if (GoalKeeper* gk = GoalKeeper::share) gk->SetEnabled(true);
    if (GoalKeeperRootMotion* rm = GoalKeeperRootMotion::share) rm->_shouldMove = true;
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->SetEnabled(true);
    StartRoutine(Reset());
}

eng::Routine GoalKeeperRecord::Reset() {
    co_await eng::EndOfFrame();
    // The reference is looked up again after each wait, since the animator may have gone in the
    // meantime.
    if (eng::anim::Animator* a = _animatorGK.get()) a->SetEnabled(false);
    co_await eng::EndOfFrame();
    if (eng::anim::Animator* a = _animatorGK.get()) a->SetEnabled(true);
}
