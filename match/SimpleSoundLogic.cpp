#include "match/SimpleSoundLogic.h"
#include "engine/core/Contact.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "match/GoalKeeper.h"
#include "match/Pole.h"
#include "match/Shoot.h"
#include "match/SoundManager.h"
#include <cmath>

namespace {
// The match needs its sound manager; without one (a scene built without it) the
// effect is skipped rather than followed through a null reference.
void Play(SOUND_NAME type, const char* take = "") {
    if (SoundManager* m = SoundManager::share.get()) m->playSoundSFX(type, take);
}
// The crowd's takes beside the ids' own clips.
constexpr const char* kOoh = "ooh";           // of Crowd_Out: the breath drawn as the ball nears
constexpr const char* kApplause = "applause"; // of Crowd_Goal: the keeper's save
} // namespace

void SimpleSoundLogic::OnStart() {
    if (subscribed_) return;
    subscribed_ = true;
    Shoot::EventShoot.Add(this, &SimpleSoundLogic::OnShoot);
    GoalKeeper::EventBallHitGK.Add(this, &SimpleSoundLogic::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Add(this, &SimpleSoundLogic::OnFinishShoot);
    Shoot::EventBallContact.Add(this, &SimpleSoundLogic::OnBallContact);
    Shoot::EventDidPrepareNewTurn.Add(this, &SimpleSoundLogic::OnNewTurn);
    Play(SOUND_NAME::Whistle); // the ball is on its spot for the first kick
}

void SimpleSoundLogic::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &SimpleSoundLogic::OnShoot);
    GoalKeeper::EventBallHitGK.Remove(this, &SimpleSoundLogic::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Remove(this, &SimpleSoundLogic::OnFinishShoot);
    Shoot::EventBallContact.Remove(this, &SimpleSoundLogic::OnBallContact);
    Shoot::EventDidPrepareNewTurn.Remove(this, &SimpleSoundLogic::OnNewTurn);
}

void SimpleSoundLogic::OnShoot() {
    Play(SOUND_NAME::Shoot);
    inFlight_ = true;
    oohed_ = false;
    frameHit_ = false;
    keeperTouched_ = false;
}

void SimpleSoundLogic::OnBallHitGK() {
    Play(SOUND_NAME::GoalKeeper_Catch);
    if (inFlight_) keeperTouched_ = true;
}

// A shot whose flight crosses the goal plane near the frame draws the "ooh" once it is
// within `oohDistance` of the line, while it still flies at the goal.  The crossing is
// worked out from the ball's own motion (the ball-target marker is clamped to the
// goal's surroundings, so a ball far over the bar would seem to be on target).
void SimpleSoundLogic::OnFrame() {
    if (!inFlight_ || oohed_) return;
    Shoot* shoot = Shoot::share.get();
    eng::Rigidbody* ball = shoot ? shoot->_ball.get() : nullptr;
    if (!ball) return; // the kick's events heard without a kick in the scene: no flight to follow
    const eng::Vec3 p = ball->position(), v = ball->velocity();
    if (p.z < -oohDistance || p.z > 0 || v.z <= 0.1f) return;
    const float t = -p.z / v.z; // seconds to the goal line
    const float x = p.x + v.x * t, y = p.y + v.y * t + 0.5f * eng::Physics::gravity().y * t * t;
    if (std::fabs(x) > oohHalfWidth || y > oohHeight || y < -0.5f) return;
    oohed_ = true;
    Play(SOUND_NAME::Crowd_Out, kOoh);
}

// The ball strikes a post or the bar: the crowd gasps, whether or not it had already
// (once a kick: a ball rolling along the bar touches it again and again).
void SimpleSoundLogic::OnBallContact(const eng::Contact& c) {
    eng::SceneObject* other = c.other.get();
    if (!other || !other->GetComponent<Pole>() || frameHit_) return; // one gasp however often it touches
    eng::Log("Crowd: ooh, the ball hit the frame");
    frameHit_ = true;
    oohed_ = true;
    Play(SOUND_NAME::Crowd_Out, kOoh);
}

void SimpleSoundLogic::OnFinishShoot(bool isGoal, Area area) {
    if (isGoal) {
        Play(area == Area::Normal || area == Area::None ? SOUND_NAME::Ball_Hit_Goal : SOUND_NAME::Ball_Hit_Goal_Extra);
        Play(SOUND_NAME::Crowd_Goal);
    } else {
        Play(SOUND_NAME::Crowd_Out);
        if (keeperTouched_) Play(SOUND_NAME::Crowd_Goal, kApplause); // a save: the keeper gets his due
    }
    inFlight_ = false;
    keeperTouched_ = false;
}

void SimpleSoundLogic::OnNewTurn() { Play(SOUND_NAME::Whistle); }
