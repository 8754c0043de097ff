/*
 * Switches the listed panels on or off together and offers the toggle as a named operation.
 */
#include "match/DebugPanels.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void DebugPanels::OnCreate() {
    RegisterOperation("DebugPanels.ToggleDebugPanels", std::function<void()>([this] { ToggleDebugPanels(); }));
}

void DebugPanels::ToggleDebugPanels() { SetOpen(!isOpen); }

void DebugPanels::SetOpen(bool open) {
    isOpen = open;
    // A closed panel is inactive, so the search has to include inactive objects.
    for (const std::string& name : panelNames)
        if (eng::SceneObject* p = world().FindIncludingInactive(name)) p->SetActive(open);
}
