#pragma once
// Slows the whole game down when the ball comes close to the goal, on every
// fourth kick (by default), for 6 real seconds.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <string>

class SlowMotion : public eng::Component {
public:
    static inline thread_local eng::Shared<SlowMotion> share;

    std::string _mode = "Sometimes";   ///< "Sometimes" | "Always" | anything else: never
    int _slowMotionAfterCount = 4;     ///< period of "Sometimes" in kicks (0: every kick)
    int _count = 0;
    bool _slowMotion = false;          ///< this kick is chosen
    float _slowMotionRange = 3;        ///< metres from the zone centre
    float _slowMotionTimeScale = 0.1f;
    float _slowMotionTime = 6;         ///< real seconds
    float _slowMotionTimeCount = 0;
    bool _slowMotionActive = false;
    float _currentTimeScale = 1;

    void reset();
    void pause();
    void unPause();
    void onChanged_SlowMotion() {}
    void eventShootStart();

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;
};
