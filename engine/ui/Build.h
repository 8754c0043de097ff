#pragma once
// Small helpers for scene builders: a canvas, panels, texts and controls with
// their layout in reference pixels.  A control's object is named after the
// operation it is bound to (with ":arg" when it has one).
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widget.h"
#include <string>

namespace eng::ui {

struct Box {
    Vec2 anchor{0.5f, 0.5f}; ///< point of the parent, as fractions
    Vec2 pos{0, 0};          ///< centre offset from the anchor, reference pixels
    Vec2 size{300, 100};     ///< reference pixels
};

/// A canvas object with the given reference resolution.
SceneObject* MakeCanvas(World& w, const std::string& name, Vec2 reference, int sortOrder = 0);
/// A full-size (or boxed) panel with a flat colour; a touch target unless `blocks` is false.
SceneObject* MakePanel(SceneObject* parent, const std::string& name, Vec4 color, bool blocks = true);
SceneObject* MakeImage(SceneObject* parent, const std::string& name, const Box& box, Vec4 color,
                       const std::string& sprite = {});
Text* MakeText(SceneObject* parent, const std::string& name, const std::string& text, const Box& box,
               float fontSize = 40, Vec4 color = {1, 1, 1, 1});
/// A button bound to operation `op` ("Class.Op"); the object is named `name` (e.g. "SelectLevels:3").
Button* MakeButton(SceneObject* parent, const std::string& name, const std::string& op, OpArg arg,
                   const std::string& label, const Box& box, Vec4 color = {0.15f, 0.45f, 0.85f, 1});
Slider* MakeSlider(SceneObject* parent, const std::string& name, const std::string& op, const Box& box,
                   float min, float max, float value, bool whole = false);
/// Width of a toggle's switch in a box `height` tall (the drawer draws it at the right end).
inline float ToggleSwitchWidth(float height) { return height * 1.1f; }
/// A switch with its label on the left and the switch on the right of `box`.
Toggle* MakeToggle(SceneObject* parent, const std::string& name, const std::string& op, const Box& box,
                   bool on, const std::string& label = {});

/// A full-screen veil (theme::kScrim) over what is behind; takes every press.  The
/// object is named `name` and carries what the screen shows (a card, a spinner).
SceneObject* MakeScrim(SceneObject* parent, const std::string& name, Vec4 color = {});
/// A rounded card of `box` with a title band holding `title` (none when empty); the
/// card's face takes presses, so nothing under it is pressed through it.
SceneObject* MakeCard(SceneObject* parent, const std::string& name, const std::string& title, const Box& box);
/// A button with a picture (`icon`, a resource path) left of its label.
Button* MakeIconButton(SceneObject* parent, const std::string& name, const std::string& op, OpArg arg,
                       const std::string& label, const std::string& icon, const Box& box, Vec4 color);

} // namespace eng::ui
