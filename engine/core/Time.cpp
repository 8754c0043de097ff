/*
 * Forwards each call to the TimeState of the current world; the setters filter values that would
 * break time stepping.
 */
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {

static TimeState& T() { return World::current().time(); }

double Time::time() { return T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
float Time::deltaTime() { return T().inPhysicsStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero, negative and NaN steps all fail this test and leave the old value.
void Time::SetFixedDeltaTime(float s) { if (s > 0) T().fixedDeltaTime = s; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float s) { if (s > 0) T().maximumDeltaTime = s; }
float Time::timeScale() { return T().timeScale; }
// Negative scales become 0, so game time can stop but not run backwards.
void Time::SetTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
uint64_t Time::frameCount() { return T().frameCount; }

} // namespace eng
