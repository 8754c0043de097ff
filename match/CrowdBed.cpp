/*
 * Plays the crowd track and moves its volume towards a target level. The kick events set only the
 * target and a hold time; OnFrame counts the hold down, steps the level and writes it to the
 * track, so the events themselves cause no jump in volume.
 */
#include "match/CrowdBed.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "match/Shoot.h"
#include "match/SoundManager.h"
#include <algorithm>

void CrowdBed::OnStart() {
    level_ = target_ = calmLevel;
    if (SoundManager* m = SoundManager::share.get()) {
        // Null when the crowd is already the selected track; keep the one playing then.
        eng::SceneObject* obj = m->playSoundBackGround(SOUND_NAME::BG_Crowd);
        if (!obj) if (auto it = m->soundBG.find(SOUND_NAME::BG_Crowd); it != m->soundBG.end()) obj = it->second.get();
        track_ = eng::Ref<eng::SceneObject>(obj);
    }
    // The flag keeps the handlers from being added twice, and OnDestroy removes them only when it
    // is set.
    if (!subscribed_) {
        subscribed_ = true;
        Shoot::EventShoot.Add(this, &CrowdBed::OnShoot);
        Shoot::EventDidPrepareNewTurn.Add(this, &CrowdBed::OnNewTurn);
        GoalDetermine::EventFinishShoot.Add(this, &CrowdBed::OnFinishShoot);
    }
    OnFrame();
}

void CrowdBed::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &CrowdBed::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &CrowdBed::OnNewTurn);
    GoalDetermine::EventFinishShoot.Remove(this, &CrowdBed::OnFinishShoot);
}

// A hold of 0 keeps the target until another event changes it; a positive hold falls back to
// calmLevel when it runs out.
void CrowdBed::SetTarget(float to, float holdFor) {
    target_ = to;
    hold_ = holdFor;
}

// The zero hold also cuts short a roar or hush still running.
void CrowdBed::OnShoot() { SetTarget(shotLevel, 0); }
void CrowdBed::OnFinishShoot(bool isGoal, Area) { isGoal ? SetTarget(goalLevel, holdGoal) : SetTarget(missLevel, holdMiss); }
void CrowdBed::OnNewTurn() {
    // A roar or a hush runs its course; otherwise back to the calm murmur.
    if (hold_ <= 0) SetTarget(calmLevel, 0);
}

void CrowdBed::OnFrame() {
    // A long stall counts as 0.2 s at most, so at the default riseRate one frame adds no more than
    // 0.4.
    const float dt = std::min(eng::Time::unscaledDeltaTime(), 0.2f);
    if (hold_ > 0) {
        hold_ -= dt;
        if (hold_ <= 0) target_ = calmLevel;
    }
    // Clamping to the target prevents overshoot: by default 0.75 to 1.0 takes 0.125 s.
    if (level_ < target_) level_ = std::min(target_, level_ + riseRate * dt);
    else level_ = std::max(target_, level_ - fallRate * dt);
    if (eng::SceneObject* o = track_.get())
        if (auto* src = o->GetComponent<eng::AudioSource>()) src->SetVolume(level_);
}
