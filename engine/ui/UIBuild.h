#pragma once
// Helpers for scene builders that lay out UI trees: each creates one scene
// object with its widget rectangle and the components of its kind.  Sizes and
// positions are reference pixels of the canvas; anchors are fractions of the
// parent's rectangle.  The object's name is what scripted sessions click.
#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include <string>

namespace eng { class SceneObject; class World; }

namespace eng::ui {

class Button;
class Image;
class Text;

/// A root canvas filling the screen, with its reference resolution and sort order.
SceneObject* MakeCanvas(World& w, std::string name, Vec2 referenceResolution, int sortOrder = 0);
/// A panel that fills its parent (inset by `inset`), drawn as a flat colour.  With
/// `touchTarget` it takes every press that lands on it (an overlay).
SceneObject* MakePanel(SceneObject* parent, std::string name, Vec4 color, bool touchTarget = false,
                       float inset = 0);
/// An image in a box of `size` centred at `pos` from the `anchor` point of the parent.
SceneObject* MakeImage(SceneObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size,
                       Vec4 color = {1, 1, 1, 1}, std::string sprite = {}, bool touchTarget = false);
/// A text in a box; texts take no presses.
SceneObject* MakeText(SceneObject* parent, std::string name, std::string text, Vec2 anchor, Vec2 pos,
                      Vec2 size, float fontSize = 40);
/// A button bound to `operation` ("Class.Op") with `argument`; its image is the touch target
/// and its first child is a label text (when `label` is not empty).
SceneObject* MakeButton(SceneObject* parent, std::string name, std::string operation, OpArg argument,
                        Vec2 anchor, Vec2 pos, Vec2 size, std::string label = {},
                        Vec4 color = {0.2f, 0.45f, 0.8f, 1});

} // namespace eng::ui
