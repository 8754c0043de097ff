#pragma once
// Opens and closes the tuning panels of a match scene together.  The panels
// stay hidden in play until a tester opens them with the control (or the key
// the window front maps onto it).
#include "engine/core/Component.h"
#include <string>
#include <vector>

class DebugPanels : public eng::Component {
public:
    /// Names of the panel objects (scene data); a name not in the scene is skipped.
    std::vector<std::string> panelNames;
    bool isOpen = false;

    /// Opens the panels when closed, closes them when open.
    void ToggleDebugPanels();
    void SetOpen(bool open);

    void OnCreate() override;
};
