/*
 * Assembles UI branches: a helper creates an object, gives it a Widget for its rectangle, then
 * adds what is drawn and, for buttons, the control. MakeButton is composed from MakeImage and
 * MakeText, so a press that hits its image finds the Button on the same object. A parent is
 * dereferenced at once for its world and must not be null.
 */
#include "engine/ui/UIBuild.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"

namespace eng::ui {

SceneObject* MakeCanvas(World& w, std::string name, Vec2 referenceResolution, int sortOrder) {
    SceneObject* o = w.CreateObject(std::move(name));
    auto* c = o->AddComponent<Canvas>();
    c->referenceResolution = referenceResolution;
    c->sortOrder = sortOrder;
    // With no parent above it, a stretched widget resolves to the whole screen.
    o->AddComponent<Widget>()->Stretch();
    return o;
}

SceneObject* MakePanel(SceneObject* parent, std::string name, Vec4 color, bool touchTarget, float inset) {
    SceneObject* o = parent->world().CreateObject(std::move(name), parent);
    o->AddComponent<Widget>()->Stretch(inset);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    // When false, hit testing passes over this panel and the press can reach what lies beneath.
    img->raycastTarget = touchTarget;
    return o;
}

SceneObject* MakeImage(SceneObject* parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
                       std::string sprite, bool touchTarget) {
    SceneObject* o = parent->world().CreateObject(std::move(name), parent);
    o->AddComponent<Widget>()->SetBox(anchor, pos, size);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    img->raycastTarget = touchTarget;
    return o;
}

SceneObject* MakeText(SceneObject* parent, std::string name, std::string text, Vec2 anchor, Vec2 pos, Vec2 size,
                      float fontSize) {
    SceneObject* o = parent->world().CreateObject(std::move(name), parent);
    o->AddComponent<Widget>()->SetBox(anchor, pos, size);
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    return o;
}

SceneObject* MakeButton(SceneObject* parent, std::string name, std::string operation, OpArg argument, Vec2 anchor,
                        Vec2 pos, Vec2 size, std::string label, Vec4 color) {
    // The image must be a touch target, or presses would never reach the Button added to this
    // object.
    SceneObject* o = MakeImage(parent, std::move(name), anchor, pos, size, color, {}, true);
    auto* b = o->AddComponent<Button>();
    b->operation = std::move(operation);
    b->argument = std::move(argument);
    if (!label.empty()) {
        SceneObject* l = MakeText(o, "Label", std::move(label), {0.5f, 0.5f}, {0, 0}, size, size.y * 0.45f);
        // Replaces the box set by MakeText, so the label follows later changes of the button's
        // size. The font size stays as computed here: a height of 100 gives 45.
        l->GetComponent<Widget>()->Stretch();
    }
    return o;
}

} // namespace eng::ui
