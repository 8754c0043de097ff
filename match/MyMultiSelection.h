#pragma once
// Holds the marker objects the AI shooter puts along its planned flight, one
// per path point, so a tester can see the plan.  Optional on the ball.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <vector>

namespace eng { class SceneObject; }

class MyMultiSelection : public eng::Component {
public:
    int count = 0;                                 ///< markers of the last plan
    std::vector<eng::Ref<eng::SceneObject>> _gos;  ///< the markers, in path order
};
