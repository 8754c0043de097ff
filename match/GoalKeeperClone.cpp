/*
 * Keeps the x distance from the clone to each hand point up to date on every physics step; a
 * missing point leaves its last distance standing.
 */
#include "match/GoalKeeperClone.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include <cmath>

void GoalKeeperClone::OnCreate() { share = this; }

void GoalKeeperClone::OnPhysicsStep() { Measure(); }

void GoalKeeperClone::Measure() {
    const float x = transform().position().x;
    if (auto* l = _pointLeft.get()) nearDistanceLeft = std::fabs(l->transform().position().x - x);
    if (auto* r = _pointRight.get()) nearDistanceRight = std::fabs(r->transform().position().x - x);
}
