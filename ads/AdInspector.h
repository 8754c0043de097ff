#pragma once
// The testers' ad inspector: a panel over every screen listing, per ad format,
// the current tier, the status, the loaded flag and the last events.  Opened
// and closed by the operation "AdInspector.Toggle" (bind a key or a button to
// it).  Its objects are made on first opening, so scene dumps stay unchanged
// until a tester opens it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <string>

namespace eng {
class SceneObject;
namespace ui { class Text; }
} // namespace eng

class AdInspector : public eng::Component {
public:
    float refreshSeconds = 0.25f; ///< real seconds between text updates while open

    void OnCreate() override;
    void OnFrame() override;
    void Toggle();
    bool isOpen() const { return open_; }
    /// The panel's text now (one line per format, then the manager's last events).
    std::string Describe() const;

private:
    bool open_ = false;
    double nextRefresh_ = 0;
    eng::Ref<eng::SceneObject> canvas_;
    eng::Ref<eng::ui::Text> text_;
};
