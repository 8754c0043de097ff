#pragma once
// Records the ball's flight from each kick until it nears the goal (position
// and rotation every frame, with its velocities) and plays it back: the ball
// is driven through the recorded frames, one per displayed frame, then physics
// takes over from the last recorded velocities.  Each kick replaces the last
// recording.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <vector>

class ShootRecord : public eng::Component {
public:
    /// Two vectors per frame; what they hold depends on the list (see below).
    struct BallDataRecord {
        eng::Vec3 speed{0};
        eng::Vec3 angularSpeed{0};
    };

    static inline thread_local eng::Shared<ShootRecord> share;

    bool shouldCapture = false;
    bool shouldReplay = false;
    bool fullRecord = false;       ///< record until the next turn instead of stopping near the goal
    float ballNearLimit = 1;       ///< recording stops once the ball's z reaches this (set per turn)
    std::vector<BallDataRecord> ballRecordPosRot; ///< per frame: world position, world Euler angles (deg)
    std::vector<BallDataRecord> ballRecordSpeed;  ///< per frame: velocity, angular velocity
    eng::Vec3 posBallReplay{0};    ///< the ball's position at the kick
    int _index = 0;                ///< playback frame

    void OnShoot();
    void OnPreparedNextTurn();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnDestroy() override;
};
