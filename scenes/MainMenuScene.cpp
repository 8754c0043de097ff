// Scene "MainMenu" (stand-in until the menu lands): a landscape canvas with a title.
#include "engine/core/World.h"
#include "engine/ui/Build.h"

using namespace eng;
using namespace eng::ui;

static void BuildMainMenu(World& w) {
    Screen::SetOrientation(Orientation::Landscape);
    Time::SetTimeScale(1);
    SceneObject* canvas = MakeCanvas(w, "Canvas", {1920, 1080});
    SceneObject* bg = MakePanel(canvas, "MainMenuPanel", {0.05f, 0.3f, 0.1f, 1});
    MakeText(bg, "Title", "FREE KICK", Box{{0.5f, 0.7f}, {0, 0}, {1200, 200}}, 140);
}

void RegisterMainMenuScene(World& w) {
    w.scenes().Register({"MainMenu", BuildMainMenu, {"Splash"}});
}
