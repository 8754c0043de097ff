#include "engine/input/Input.h"
#include "engine/core/World.h"

namespace eng {

void InputSystem::Input() {
    up_ = false;
    down_ = false;
    if (!held_) claimed_ = false;
    // Moves apply freely; one press or release per frame so every edge is seen.
    while (!queue_.empty()) {
        const PointerEvent& e = queue_.front();
        if (e.action == PointerAction::Down) {
            if (down_ || up_) break;
            if (held_) { queue_.pop_front(); continue; } // already pressed
            held_ = true;
            down_ = true;
            claimed_ = false;
            position_ = e.position;
        } else if (e.action == PointerAction::Up) {
            if (down_ || up_) break;
            if (!held_) { queue_.pop_front(); continue; }
            held_ = false;
            up_ = true;
            position_ = e.position.x < 0 ? position_ : e.position;
        } else {
            position_ = e.position;
        }
        queue_.pop_front();
    }
}

static InputSystem* Sys() {
    World* w = World::currentOrNull();
    return w ? w->system<InputSystem>() : nullptr;
}

bool Input::GetMouseButtonDown(int button) {
    auto* s = Sys();
    return button == 0 && s && s->rawDown() && !s->pressClaimed();
}
bool Input::GetMouseButton(int button) {
    auto* s = Sys();
    return button == 0 && s && s->rawHeld() && !s->pressClaimed();
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = Sys();
    return button == 0 && s && s->rawUp() && !s->pressClaimed();
}
Vec3 Input::mousePosition() {
    auto* s = Sys();
    return s ? Vec3(s->position(), 0) : Vec3(0);
}
int Input::touchCount() {
    auto* s = Sys();
    if (!s) return 0;
    // The primary pointer counts as one finger while held unless a touch count was set.
    return s->touchCount() > 0 ? s->touchCount() : (s->rawHeld() ? 1 : 0);
}

} // namespace eng
