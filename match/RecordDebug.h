#pragma once
// Replay controls: `Replay` puts the ball back on the recorded kick's spot,
// waits a second and plays the ball and keeper recordings; `StopReplay` ends it.
#include "engine/core/Component.h"

class RecordDebug : public eng::Component {
public:
    float replayAfter = 1;  ///< s from the new placement to the playback

    void Replay();
    void StopReplay();

    void OnCreate() override;

private:
    eng::Routine DoReplay();
};
