/*
 * Makes the crowd cheer at each goal, listening from its start until it is destroyed.
 */
#include "match/CrowdCheer.h"
#include "engine/render/CrowdRenderer.h"

void CrowdCheer::OnStart() {
    // Keeps a repeated start from adding the handler twice.
    if (subscribed_) return;
    subscribed_ = true;
    GoalDetermine::EventFinishShoot.Add(this, &CrowdCheer::OnFinishShoot);
}

void CrowdCheer::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    GoalDetermine::EventFinishShoot.Remove(this, &CrowdCheer::OnFinishShoot);
}

void CrowdCheer::OnFinishShoot(bool isGoal, Area) {
    if (!isGoal) return;
    if (eng::CrowdRenderer* c = crowd.get()) c->Cheer();
}
