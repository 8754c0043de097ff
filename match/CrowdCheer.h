#pragma once
// The crowd in the stands jumps when a goal is scored: joins the kick's outcome and tells
// the crowd's renderer to cheer.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/GoalDetermine.h"

namespace eng { class CrowdRenderer; }

class CrowdCheer : public eng::Component {
public:
    eng::Ref<eng::CrowdRenderer> crowd; ///< the crowd that cheers (set by the scene)

    void OnStart() override;   // joins the kick's outcome
    void OnDestroy() override; // leaves it: the event is static and outlives the scene

    void OnFinishShoot(bool isGoal, Area area);

private:
    bool subscribed_ = false;
};
