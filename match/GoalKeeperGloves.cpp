/*
 * Swaps the shared material on the glove renderers whenever control of the keeper changes hands,
 * starting with his own pair.
 */
#include "match/GoalKeeperGloves.h"
#include "engine/render/Renderer.h"
#include "match/GoalKeeperHorizontalFly.h"

void GoalKeeperGloves::OnStart() {
    GoalKeeperHorizontalFly::EventChangeIsAIControl.Add(this, &GoalKeeperGloves::OnChangeIsAIControl);
    Wear(_own); // the computer keeps goal until the first switch says otherwise
}

void GoalKeeperGloves::OnDestroy() {
    GoalKeeperHorizontalFly::EventChangeIsAIControl.Remove(this, &GoalKeeperGloves::OnChangeIsAIControl);
}

// Without a chosen pair the player keeps goal in the keeper's own gloves.
void GoalKeeperGloves::OnChangeIsAIControl(bool computer) { Wear(!computer && _players ? _players : _own); }

// A null material leaves the current pair on.
void GoalKeeperGloves::Wear(const std::shared_ptr<eng::Material>& m) {
    if (!m) return;
    worn_ = m;
    for (auto& r : _gloves)
        if (eng::Renderer* p = r.get()) p->SetSharedMaterial(m);
}
