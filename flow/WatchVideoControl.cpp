#include "flow/WatchVideoControl.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "flow/AdRequests.h"

void WatchVideoControl::OnCreate() {
    if (auto* b = object().GetComponent<eng::ui::Button>()) b->onClick.Add(this, &WatchVideoControl::Press);
}

// Shown: the reward needs a loaded video, which takes a while to arrive.
void WatchVideoControl::OnEnable() { flow::LoadRewardedVideo(); }

void WatchVideoControl::Press() {
    std::function<void()> grant = grantAtPress ? grantAtPress() : nullptr;
    if (!grant) return;
    if (!flow::ShowRewardedVideo(this, std::move(grant))) {
        eng::Log(notReadyLine);
        flow::LoadRewardedVideo(); // so that a later press finds one
    }
}
