/*
 * Turns three static match events into calls on the shared SoundManager. OnStart and OnDestroy
 * join and leave the events as a pair, with subscribed_ making a repeated call of either do
 * nothing.
 */
#include "match/SimpleSoundLogic.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include "match/SoundManager.h"

namespace {
// The match needs its sound manager; without one (a scene built without it) the
// effect is skipped rather than followed through a null reference.
void Play(SOUND_NAME type) {
    if (SoundManager* m = SoundManager::share.get()) m->playSoundSFX(type);
}
} // namespace

void SimpleSoundLogic::OnStart() {
    if (subscribed_) return;
    subscribed_ = true;
    Shoot::EventShoot.Add(this, &SimpleSoundLogic::OnShoot);
    GoalKeeper::EventBallHitGK.Add(this, &SimpleSoundLogic::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Add(this, &SimpleSoundLogic::OnFinishShoot);
}

void SimpleSoundLogic::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &SimpleSoundLogic::OnShoot);
    GoalKeeper::EventBallHitGK.Remove(this, &SimpleSoundLogic::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Remove(this, &SimpleSoundLogic::OnFinishShoot);
}

void SimpleSoundLogic::OnShoot() { Play(SOUND_NAME::Shoot); }

void SimpleSoundLogic::OnBallHitGK() { Play(SOUND_NAME::GoalKeeper_Catch); }

void SimpleSoundLogic::OnFinishShoot(bool isGoal, Area area) {
    if (isGoal) {
        // A goal in area None gets the same signal as Normal. The signal and the crowd are
        // separate ids with separate sources, so the second Play does not cut off the first.
        Play(area == Area::Normal || area == Area::None ? SOUND_NAME::Ball_Hit_Goal : SOUND_NAME::Ball_Hit_Goal_Extra);
        Play(SOUND_NAME::Crowd_Goal);
    } else {
        Play(SOUND_NAME::Crowd_Out);
    }
}
