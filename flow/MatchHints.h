#pragma once
// What the match screen tells the player besides the counters: the level being
// played ("Level 3"), and on the first turn of a level a swipe hint (a ball
// rising along the swipe's path, with a line of text) that goes at the first
// kick and does not come back until the level starts again.  Neither takes
// touches.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <functional>

namespace eng { class SceneObject; }
namespace eng::ui { class Text; }

class MatchHints : public eng::Component {
public:
    eng::Ref<eng::ui::Text> levelText;         ///< shows "Level N" (1-based)
    eng::Ref<eng::SceneObject> swipeHint;      ///< shown until the first kick
    eng::Ref<eng::SceneObject> swipeHintBall;  ///< the rising ball inside the hint
    float hintCycle = 1.4f;                    ///< s per rise of the hint's ball (real time)
    float hintRise = 420;                      ///< reference pixels it rises
    std::function<bool()> coveredNow;          ///< while true the hint steps aside (tool panels)

    void OnStart() override;   // joins the kick event
    void OnFrame() override;   // the level text, the hint's motion
    void OnDestroy() override; // leaves the event: it is static and outlives the scene

    void OnShoot();
    bool hintShown() const;

private:
    bool subscribed_ = false, kicked_ = false;
    int shownLevel_ = -1;
    float clock_ = 0;
};
