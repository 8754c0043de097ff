#pragma once
// The primary pointer (mouse or first finger) and the touch count, sampled once
// per frame.  Positions are pixels with the origin at the bottom-left.  A press
// that the UI takes (it landed on an active touch target) is hidden from the
// game for its whole duration.
#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"
#include <deque>

namespace eng {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
    PointerAction action;
    Vec2 position;
};

class InputSystem : public FrameSystem {
public:
    int order() const override { return 0; } // before the UI (order 10)

    /// Queues a pointer event from the front (SDL or a scripted session).  At most one
    /// press or release takes effect per frame; later ones wait for the next frame.
    void Push(const PointerEvent& e) { queue_.push_back(e); }
    void SetTouchCount(int n) { touchCount_ = n; }
    void Input() override;

    // Raw state of this frame (the UI reads these).
    bool rawDown() const { return down_; }
    bool rawHeld() const { return held_; }
    bool rawUp() const { return up_; }
    Vec2 position() const { return position_; }
    int touchCount() const { return touchCount_; }

    /// Called by the UI when the press of this frame landed on a touch target.
    void ClaimPress() { claimed_ = true; }
    bool pressClaimed() const { return claimed_; }

private:
    std::deque<PointerEvent> queue_;
    bool down_ = false, held_ = false, up_ = false, pressed_ = false, claimed_ = false;
    Vec2 position_{0};
    int touchCount_ = 0;
};

/// What game code reads: the pointer as the game sees it (presses taken by the UI hidden).
struct Input {
    static bool GetMouseButtonDown(int button = 0); ///< pressed this frame
    static bool GetMouseButton(int button = 0);     ///< held
    static bool GetMouseButtonUp(int button = 0);   ///< released this frame
    static Vec3 mousePosition();                    ///< pixels, origin bottom-left, z = 0
    static int touchCount();
};

} // namespace eng
