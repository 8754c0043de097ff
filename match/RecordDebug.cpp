#include "match/RecordDebug.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GoalKeeperRecord.h"
#include "match/Shoot.h"
#include "match/ShootRecord.h"

void RecordDebug::OnCreate() {
    RegisterOperation("RecordDebug.Replay", std::function<void()>([this] { Replay(); }));
    RegisterOperation("RecordDebug.StopReplay", std::function<void()>([this] { StopReplay(); }));
}

void RecordDebug::OnStart() {
    Shoot::EventShoot.Add(this, &RecordDebug::OnShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &RecordDebug::OnNewTurn);
}

void RecordDebug::OnDestroy() {
    Shoot::EventShoot.Remove(this, &RecordDebug::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &RecordDebug::OnNewTurn);
}

void RecordDebug::OnShoot() {
    kickLive_ = true;
    // A live kick during a replay ends it (the recorders stop their playback themselves):
    // the turn is the player's again and its spot is not restored under the new kick.
    if (replaying_) {
        StopAllRoutines();
        replaying_ = false;
    }
}

void RecordDebug::OnNewTurn() {
    if (placing_) return;
    kickLive_ = false;
    if (pending_) {
        pending_ = false;
        // Out of the hand-over's own placement: the next turn is fully prepared first.
        StartRoutine(ReplayNextFrame());
    }
}

eng::Routine RecordDebug::ReplayNextFrame() {
    co_await eng::NextFrame();
    StartReplay();
}

void RecordDebug::Replay() {
    if (kickLive_) {
        // Replaying now would place the ball again and drop the kick's hand-over: the
        // goal would go uncounted and the turn would stall.  The replay follows it instead.
        if (!pending_) eng::Log("Replay after this kick");
        pending_ = true;
        return;
    }
    StartReplay();
}

void RecordDebug::StartReplay() {
    Shoot* s = Shoot::share;
    ShootRecord* rec = ShootRecord::share;
    if (!replaying_ && s) {
        turnX_ = s->_ballPostitionX;
        turnZ_ = s->_ballPostitionZ;
    }
    // Before any kick there is no recorded spot (it would be the goal's centre): the
    // ball stays on its own spot.
    if (s && rec && !rec->ballRecordPosRot.empty()) {
        s->_ballPostitionX = rec->posBallReplay.x;
        s->_ballPostitionZ = rec->posBallReplay.z;
    }
    // The placement stops both recorders' capture and any playback; the frames stay.
    placing_ = true;
    if (DemoShoot* d = DemoShoot::share) d->Reset(false);
    placing_ = false;
    replaying_ = true;
    StopAllRoutines();
    StartRoutine(DoReplay());
}

eng::Routine RecordDebug::DoReplay() {
    co_await eng::WaitSeconds(replayAfter);
    if (CameraManager* cm = CameraManager::share) cm->MoveCameraWhenShoot();
    if (ShootRecord* rec = ShootRecord::share) rec->shouldReplay = true;
    if (GoalKeeperRecord* gk = GoalKeeperRecord::share) gk->Replay();
    for (;;) {
        ShootRecord* rec = ShootRecord::share;
        GoalKeeperRecord* gk = GoalKeeperRecord::share;
        if (!(rec && rec->shouldReplay) && !(gk && gk->shouldReplay)) break;
        co_await eng::NextFrame();
    }
    co_await eng::WaitSeconds(settleAfter);
    GiveTurnBack();
}

// The turn the replay interrupted, on its own spot again.
void RecordDebug::GiveTurnBack() {
    if (!replaying_) return;
    replaying_ = false;
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the replay tools live in a match scene with its kick")) return;
    s->_ballPostitionX = turnX_;
    s->_ballPostitionZ = turnZ_;
    placing_ = true;
    if (DemoShoot* d = DemoShoot::share) d->Reset(false);
    placing_ = false;
}

void RecordDebug::StopReplay() {
    StopAllRoutines();
    pending_ = false;
    if (ShootRecord* rec = ShootRecord::share) rec->shouldReplay = false;
    if (GoalKeeperRecord* gk = GoalKeeperRecord::share) gk->StopReplay();
    GiveTurnBack();
}
