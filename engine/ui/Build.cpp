/*
 * Builds ready-made UI objects in code: each function creates a scene object, gives it a Widget
 * for its placement, then adds and fills in the components that draw it or react to input.
 * MakeCanvas makes a root and the others attach to a parent passed in. Larger pieces are composed
 * from smaller ones: a scrim is a panel, an icon button is a button with an image and a text.
 * Sizes inside a control are derived from its box height, so it scales as a whole. Some functions
 * return the object and others the main component, from which object() leads back.
 */
#include "engine/ui/Build.h"
#include "engine/ui/Theme.h"

namespace eng::ui {

// Shared placement step for everything with a fixed box; panels and canvases stretch instead.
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

// Fills its parent. The blocks flag decides whether the image is a raycast target, even when its
// colour is transparent.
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
    // Pictures are decoration, so they are not raycast targets; the icon of MakeIconButton relies
    // on this to leave input to the button beneath.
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
    // An empty label creates no child, which MakeIconButton uses to lay out its own. The font
    // follows the height: a button 100 high gets size 45.
    if (!label.empty()) {
        Box inner{{0.5f, 0.5f}, {0, 0}, box.size};
        MakeText(o, "Label", label, inner, box.size.y * 0.45f);
    }
    return b;
}

Slider* MakeSlider(SceneObject* parent, const std::string& name, const std::string& op, const Box& box,
                   float min, float max, float value, bool whole) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    auto* face = o->AddComponent<Image>();
    face->color = theme::kTile;
    face->look = Look::Tile;
    face->rounding = box.size.y * 0.3f;
    auto* s = o->AddComponent<Slider>();
    // The range and whole-number rule are in place before SetValue, so the value meets its final
    // limits.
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
    auto* img = o->AddComponent<Image>();
    img->color = theme::kTile;
    img->look = Look::Tile;
    img->rounding = box.size.y * 0.25f;
    auto* t = o->AddComponent<Toggle>();
    t->isOn = on;
    t->operation = op;
    if (!label.empty()) {
        // Left of the switch, which the drawer puts at the right end (ToggleSwitchWidth).
        Text* l = MakeText(o, "Label", label, Box{{0.5f, 0.5f}, {0, 0}, box.size}, box.size.y * 0.42f);
        l->align = Text::Align::Left;
        auto* w = l->object().GetComponent<Widget>();
        // Replaces the box given to MakeText with a stretch over the whole row, inset by the
        // offsets. For a row 100 high the text starts 30 from the left and ends 30 before the
        // switch.
        w->anchorMin = {0, 0};
        w->anchorMax = {1, 1};
        w->offsetMin = {box.size.y * 0.3f, 0};
        w->offsetMax = {-(ToggleSwitchWidth(box.size.y) + box.size.y * 0.3f), 0};
    }
    return t;
}

SceneObject* MakeScrim(SceneObject* parent, const std::string& name, Vec4 color) {
    // A colour with zero alpha means "use the theme's scrim", so a fully transparent scrim cannot
    // be asked for here. It always blocks.
    SceneObject* o = MakePanel(parent, name, color.w > 0 ? color : theme::kScrim, true);
    o->GetComponent<Image>()->look = Look::Scrim;
    return o;
}

// The card is a raycast target, so input on its empty areas stops at the card. Without a title it
// gets neither band nor title text.
SceneObject* MakeCard(SceneObject* parent, const std::string& name, const std::string& title, const Box& box) {
    SceneObject* o = parent->world().CreateObject(name, parent);
    Place(o, box);
    auto* img = o->AddComponent<Image>();
    img->color = theme::kCard;
    img->look = Look::Card;
    img->rounding = theme::kCardRounding;
    img->raycastTarget = true;
    if (!title.empty()) {
        img->band = theme::kBand;
        img->bandColor = theme::kBandColor;
        // Anchored to the middle of the top edge and moved down half a band, which centres the
        // text in the band. The width leaves one margin on each side.
        MakeText(o, "CardTitle", title, Box{{0.5f, 1}, {0, -theme::kBand * 0.5f}, {box.size.x - 2 * theme::kMargin, theme::kBand - 30}},
                 theme::kTitleFont);
    }
    return o;
}

Button* MakeIconButton(SceneObject* parent, const std::string& name, const std::string& op, OpArg arg,
                       const std::string& label, const std::string& icon, const Box& box, Vec4 color) {
    // Passes no label, so MakeButton adds no centred text that would overlap the icon.
    Button* b = MakeButton(parent, name, op, std::move(arg), {}, box, color);
    SceneObject* o = &b->object();
    const float h = box.size.y, side = h * 0.56f;
    // The icon's centre from the left edge. With a label and height 100, side is 56 and the centre
    // is 22 + 28 + 10 = 60; without a label it is the middle of the button.
    const float iconX = label.empty() ? box.size.x * 0.5f : h * 0.22f + side * 0.5f + 10;
    MakeImage(o, "Icon", Box{{0, 0.5f}, {iconX, 0}, {side, side}}, {1, 1, 1, 1}, icon);
    if (!label.empty()) {
        Text* t = MakeText(o, "Label", label, Box{{0.5f, 0.5f}, {0, 0}, box.size}, h * 0.36f);
        auto* w = t->object().GetComponent<Widget>();
        w->anchorMin = {0, 0};
        w->anchorMax = {1, 1};
        // The text begins 8 past the icon's right edge: for height 100 that is 60 + 28 + 8 = 96,
        // with 20 kept free on the right.
        w->offsetMin = {iconX + side * 0.5f + 8, 0};
        w->offsetMax = {-h * 0.2f, 0};
    }
    return b;
}

} // namespace eng::ui
