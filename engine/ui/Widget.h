#pragma once
// The rectangle of a UI element, laid out by anchors on the reference
// resolution of its canvas: anchors are fractions of the parent's rectangle,
// offsets are reference pixels added to the anchored corners.  The canvas
// scales reference pixels to the screen so layouts fit portrait and landscape.
// A box anchored on the whole screen is anchored in the screen's safe area.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng::ui {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0; ///< screen pixels, origin bottom-left
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

/// The screen less the platform's safe-area insets (each at most a quarter of the screen).
Rect SafeArea();

class Widget : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{-50, -50}; ///< reference pixels from the anchored bottom-left corner
    Vec2 offsetMax{50, 50};   ///< reference pixels from the anchored top-right corner

    /// Centred box of `size` reference pixels at `pos` from the anchor point.
    void SetBox(Vec2 anchor, Vec2 pos, Vec2 size);
    /// Fills the parent, inset by `inset` reference pixels.
    void Stretch(float inset = 0);
    /// Screen rectangle now.
    Rect screenRect() const;
    /// Reference-to-screen scale of the canvas this widget is on.
    float scale() const;
};

} // namespace eng::ui
