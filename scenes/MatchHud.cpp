/*
 * Restyles a match screen's existing button back to the main menu and builds the rounded bar at
 * the top edge that callers fill.
 */
#include "scenes/MatchHud.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Theme.h"

using namespace eng;
namespace ui = eng::ui;
namespace theme = ui::theme;

// Does nothing without a canvas or a button of that exact name; call it once per canvas, since
// each call adds another icon.
void PlaceWayHome(SceneObject* canvas, Vec2 anchor, Vec2 pos) {
    if (!canvas) return;
    Transform* t = canvas->transform().Find("LoadSceneName:MainMenu");
    if (!t) return;
    SceneObject& home = t->object();
    const Vec2 size = theme::Size(theme::Role::Corner);
    if (auto* w = home.GetComponent<ui::Widget>()) w->SetBox(anchor, pos, size);
    if (auto* img = home.GetComponent<ui::Image>()) img->color = theme::kQuiet;
    if (Transform* label = home.transform().Find("Label")) {
        auto* w = label->object().GetComponent<ui::Widget>();
        w->anchorMin = {0, 0};
        w->anchorMax = {1, 1};
        // The icon spans 0.2 to 0.7 of the button's height from the left, so starting at 0.78
        // keeps the label clear of it.
        w->offsetMin = {size.y * 0.78f, 0};
        w->offsetMax = {-size.y * 0.15f, 0};
        if (auto* text = label->object().GetComponent<ui::Text>()) text->fontSize = size.y * 0.4f;
    }
    const float side = size.y * 0.5f;
    ui::MakeImage(&home, "Icon", ui::Box{{0, 0.5f}, {size.y * 0.2f + side * 0.5f, 0}, {side, side}}, {1, 1, 1, 1},
                  "UI/icon_back");
}

// Boxes are placed by their centre, so a height of 100 gives -66 and leaves the top edge 16 below
// the canvas top.
SceneObject* MakeTopBar(SceneObject* canvas, const char* name, float height) {
    SceneObject* bar = ui::MakeImage(canvas, name, ui::Box{{0.5f, 1}, {0, -height * 0.5f - 16}, {1040, height}},
                                     {0.03f, 0.08f, 0.16f, 0.82f});
    auto* img = bar->GetComponent<ui::Image>();
    img->look = ui::Look::Tile;
    img->rounding = theme::kTileRounding;
    return bar;
}
