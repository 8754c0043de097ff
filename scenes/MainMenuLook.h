#pragma once
// The main menu's look and sound, over the screens the menu builder lays out:
// generated artwork behind the screens and the 3D stage, the title's ball, a
// swatch on each outfit style button, each locked mode's price beside its
// "Watch video" control, the sound switches on the settings screen, the menu
// music and every button's click.  Also hands the editor's outfit to the match.
namespace eng { class World; class SceneObject; }
class MainmenuHandler;

void AddMainMenuLookAndSound(eng::World& w, MainmenuHandler& menu, eng::SceneObject* canvas);
