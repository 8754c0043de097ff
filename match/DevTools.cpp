#include "match/DevTools.h"
#include "engine/core/SceneObject.h"

namespace {
thread_local bool t_shown = false;
// Raised when the choice changes; every live tools root follows it.
thread_local eng::Event<bool> t_changed;
} // namespace

bool DevTools::Shown() { return t_shown; }

void DevTools::SetShown(bool shown) {
    if (t_shown == shown) return;
    t_shown = shown;
    t_changed.Raise(shown);
}

void DevTools::OnCreate() {
    Apply(t_shown);
    t_changed.Add(this, &DevTools::Apply); // dropped by the event once this component is gone
    RegisterOperation("DevTools.ToggleTools", std::function<void()>([] { Toggle(); }));
}

void DevTools::Apply(bool shown) {
    if (eng::SceneObject* r = root.get()) r->SetActive(shown);
}
