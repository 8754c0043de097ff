/*
 * Hands one world to each scene's register function; these are declared by hand, so a mismatched
 * signature fails only at link time.
 */
#include "scenes/Scenes.h"
#include "engine/core/World.h"

// One builder per scene, each in its own file.
void RegisterSplashScene(eng::World&);
void RegisterMainMenuScene(eng::World&);
void RegisterShootWallScene(eng::World&);
void RegisterDuelScene(eng::World&);
void RegisterKeeperScene(eng::World&);
void RegisterDemoScene(eng::World&);

// A new scene needs a declaration above and a call here.
void RegisterScenes(eng::World& world) {
    RegisterSplashScene(world);
    RegisterMainMenuScene(world);
    RegisterShootWallScene(world);
    RegisterDuelScene(world);
    RegisterKeeperScene(world);
    RegisterDemoScene(world);
}
