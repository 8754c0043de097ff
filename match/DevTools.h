#pragma once
// The testers' tools of a match scene (the tuning switch and panels, the replay
// controls, the duel's level slider) live under one root object that this
// component shows or hides.  In a normal run they are hidden, so the player's
// screen carries no developer control; the `--tools` flag of the game or the F1
// key shows them.  The choice holds for the whole run, across scene loads: every
// match scene's tools follow it from their creation.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class DevTools : public eng::Component {
public:
    /// Whether the tools are shown in this run (false unless asked for).
    static bool Shown();
    /// Shows or hides the tools of every live scene, now and for the scenes that follow.
    static void SetShown(bool shown);
    static void Toggle() { SetShown(!Shown()); }

    /// Shows the tools for as long as it lives (tests and tools that need them).
    struct ShownWhileAlive {
        ShownWhileAlive() { SetShown(true); }
        ~ShownWhileAlive() { SetShown(false); }
        ShownWhileAlive(const ShownWhileAlive&) = delete;
        ShownWhileAlive& operator=(const ShownWhileAlive&) = delete;
    };

    /// The object holding the tools (scene data).
    eng::Ref<eng::SceneObject> root;

    void OnCreate() override;

private:
    void Apply(bool shown);
};
