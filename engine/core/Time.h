#pragma once
// Time of a world.  `deltaTime` is the real frame time clamped to the maximum frame
// time and scaled by the time scale; inside physics steps it reads the fixed step.

#include <cstdint>

namespace eng {

struct TimeState {
    double time = 0;              ///< game seconds since start (scaled)
    double unscaledTime = 0;      ///< real seconds since start
    double fixedTime = 0;         ///< game time of the last physics step
    float deltaTime = 0;          ///< this frame, scaled (the fixed step during physics)
    float unscaledDeltaTime = 0;  ///< this frame, real, not clamped
    float fixedDeltaTime = 0.008f;///< physics step, seconds
    float maximumDeltaTime = 0.2f;///< cap on a frame's real time, seconds
    float timeScale = 1;          ///< global time scale (0 stops game time)
    uint64_t frameCount = 0;      ///< frames begun
    bool inPhysicsStep = false;
    double accumulator = 0;       ///< game time not yet stepped by physics
};

/// Facade over the current world's time.
struct Time {
    static double time();
    static double unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float s);
    static float timeScale();
    static void SetTimeScale(float s);
    static uint64_t frameCount();
};

} // namespace eng
