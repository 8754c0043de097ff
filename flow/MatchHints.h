#pragma once
// What the match screen tells the player besides the counters: the level being
// played ("Level 3"), and on the first turn of a level a swipe hint (a ball
// above a line of text) that goes at the first kick and does not come back
// until the level starts again.  Neither takes touches.  The hint holds still:
// a moving picture over the play would have the frame under it drawn again
// every frame.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <functional>

namespace eng { class SceneObject; }
namespace eng::ui { class Text; }

class MatchHints : public eng::Component {
public:
    eng::Ref<eng::ui::Text> levelText;         ///< shows "Level N" (1-based)
    eng::Ref<eng::SceneObject> swipeHint;      ///< shown until the first kick
    std::function<bool()> coveredNow;          ///< while true the hint steps aside (tool panels)

    void OnStart() override;   // joins the kick event
    void OnFrame() override;   // the level text; the hint steps aside while covered
    void OnDestroy() override; // leaves the event: it is static and outlives the scene

    void OnShoot();
    bool hintShown() const;

private:
    bool subscribed_ = false, kicked_ = false;
    int shownLevel_ = -1;
};
