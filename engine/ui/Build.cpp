/*
 * Builds UI scene objects in code: each maker creates an object in a world, adds a Widget for
 * layout plus the graphic or control components it needs, and fills in their fields. A canvas is
 * created without a parent, which ImGuiDrawer requires of the canvases it starts from; the other
 * makers take their world from the parent, so that must not be null. Initial slider and toggle
 * values are set without notifying, so building a screen calls no operations.
 */
#include "engine/ui/Build.h"

namespace eng::ui {

static Widget* Place(SceneObject* o, const Box& b) {
    auto* w = o->AddComponent<Widget>();
    w->SetBox(b.anchor, b.pos, b.size);
    return w;
}

SceneObject* MakeCanvas(World& w, const std::string& name, Vec2 reference, int sortOrder) {
    SceneObject* o = w.CreateObject(name);
    auto* c = o->AddComponent<Canvas>();
    c->referenceResolution = reference;
    c->sortOrder = sortOrder;
    o->AddComponent<Widget>()->Stretch();
    return o;
}

SceneObject* MakePanel(SceneObject* parent, const std::string& name, Vec4 color, bool blocks) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    o->AddComponent<Widget>()->Stretch();
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = blocks;
    return o;
}

SceneObject* MakeImage(SceneObject* parent, const std::string& name, const Box& box, Vec4 color,
                       const std::string& sprite) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->sprite = sprite;
    // A Graphic takes presses by default, so a decorative image would otherwise swallow those
    // meant for what lies under it.
    img->raycastTarget = false;
    return o;
}

Text* MakeText(SceneObject* parent, const std::string& name, const std::string& text, const Box& box,
               float fontSize, Vec4 color) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

Button* MakeButton(SceneObject* parent, const std::string& name, const std::string& op, OpArg arg,
                   const std::string& label, const Box& box, Vec4 color) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    o->AddComponent<Image>()->color = color;
    auto* b = o->AddComponent<Button>();
    b->operation = op;
    b->argument = std::move(arg);
    if (!label.empty()) {
        // The label is centred on the button at the same size, with a font 45% of its height: a
        // box 100 high gets 45 reference pixels. Text is no touch target, so presses are left to
        // the button's image.
        Box inner{{0.5f, 0.5f}, {0, 0}, box.size};
        MakeText(o, "Label", label, inner, box.size.y * 0.45f);
    }
    return b;
}

Slider* MakeSlider(SceneObject* parent, const std::string& name, const std::string& op, const Box& box,
                   float min, float max, float value, bool whole) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    o->AddComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
    auto* s = o->AddComponent<Slider>();
    // The range and rounding go in before SetValue, which clamps and rounds by them: 12 in a
    // whole-number range of 0 to 10 becomes 10.
    s->minValue = min;
    s->maxValue = max;
    s->wholeNumbers = whole;
    s->SetValue(value, false);
    s->operation = op;
    return s;
}

Toggle* MakeToggle(SceneObject* parent, const std::string& name, const std::string& op, const Box& box,
                   bool on, const std::string& label) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    o->AddComponent<Image>()->color = {0.25f, 0.25f, 0.25f, 1};
    auto* t = o->AddComponent<Toggle>();
    t->isOn = on;
    t->operation = op;
    if (!label.empty()) MakeText(o, "Label", label, Box{{0.5f, 0.5f}, {0, 0}, box.size}, box.size.y * 0.45f);
    return t;
}

} // namespace eng::ui
