#pragma once
// Replay controls: `Replay` puts the ball back on the recorded kick's spot,
// waits a second and plays the ball and keeper recordings; `StopReplay` ends it.
// A replay never costs the player a turn: asked for while a kick is still being
// decided, it waits until that kick has been counted and the next turn placed;
// once the playback is over the ball goes back to the turn's own spot.
#include "engine/core/Component.h"

class RecordDebug : public eng::Component {
public:
    float replayAfter = 1;  ///< s from the new placement to the playback
    float settleAfter = 1;  ///< s the replayed ball flies on before the turn's spot is restored

    void Replay();
    void StopReplay();

    /// A replay asked for during a kick, waiting for that kick's hand-over.
    bool replayPending() const { return pending_; }
    /// A replay has placed the ball and not yet given the turn back.
    bool replaying() const { return replaying_; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnShoot();
    void OnNewTurn();
    void StartReplay();
    void GiveTurnBack();
    eng::Routine DoReplay();
    eng::Routine ReplayNextFrame();

    bool kickLive_ = false;  // launched and not yet followed by a new turn
    bool pending_ = false;
    bool replaying_ = false;
    bool placing_ = false;   // the replay's own placement is running
    float turnX_ = 0, turnZ_ = 0; // the live turn's spot, given back after the replay
};
