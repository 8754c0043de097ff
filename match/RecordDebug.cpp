#include "match/RecordDebug.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GoalKeeperRecord.h"
#include "match/Shoot.h"
#include "match/ShootRecord.h"

void RecordDebug::OnCreate() {
    RegisterOperation("RecordDebug.Replay", std::function<void()>([this] { Replay(); }));
    RegisterOperation("RecordDebug.StopReplay", std::function<void()>([this] { StopReplay(); }));
}

void RecordDebug::Replay() {
    Shoot* s = Shoot::share;
    ShootRecord* rec = ShootRecord::share;
    // Before any kick there is no recorded spot (it would be the goal's centre): the
    // ball stays on its own spot.
    if (s && rec && !rec->ballRecordPosRot.empty()) {
        s->_ballPostitionX = rec->posBallReplay.x;
        s->_ballPostitionZ = rec->posBallReplay.z;
    }
    // The placement stops both recorders' capture and any playback; the frames stay.
    if (DemoShoot* d = DemoShoot::share) d->Reset(false);
    StopAllRoutines();
    StartRoutine(DoReplay());
}

eng::Routine RecordDebug::DoReplay() {
    co_await eng::WaitSeconds(replayAfter);
    if (CameraManager* cm = CameraManager::share) cm->MoveCameraWhenShoot();
    if (ShootRecord* rec = ShootRecord::share) rec->shouldReplay = true;
    if (GoalKeeperRecord* gk = GoalKeeperRecord::share) gk->Replay();
}

void RecordDebug::StopReplay() {
    StopAllRoutines();
    if (ShootRecord* rec = ShootRecord::share) rec->shouldReplay = false;
    if (GoalKeeperRecord* gk = GoalKeeperRecord::share) gk->StopReplay();
}
