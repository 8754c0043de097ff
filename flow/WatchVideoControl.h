#pragma once
// A watch-video control: a press shows a rewarded video, and the grant it
// stands for runs only when the video has been watched to the end.  The grant
// is made at the press, so it names what the player asked for (a mode, the
// player on screen), not what happens to be current when the reward arrives.
// While the control is on screen it keeps a rewarded video asked for, so a
// press usually finds one ready; a press that finds none asks again.
#include "engine/core/Component.h"
#include <functional>
#include <string>

class WatchVideoControl : public eng::Component {
public:
    /// Makes, at the press, what the reward will do (scene data).
    std::function<std::function<void()>()> grantAtPress;
    /// Logged when a press finds no video ready.
    std::string notReadyLine = "No rewarded video ready";

    void OnCreate() override;
    void OnEnable() override;
    /// What the control's press does (also reachable through its button).
    void Press();
};
