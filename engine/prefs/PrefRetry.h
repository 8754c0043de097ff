#pragma once
// Tries the saved progress's pending changes again while the game runs: a change
// kept in memory because another program held a lock reaches the file about a second
// after the lock is gone, not only at the next write or at quit.
#include "engine/core/FrameSystem.h"

namespace eng {

class PrefRetry : public FrameSystem {
public:
    int order() const override { return 1000; }  // after the frame's own work
    void MainThreadQueue() override;
};

} // namespace eng
