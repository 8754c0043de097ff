#pragma once
namespace eng { class World; }

/// Registers every scene builder of the game with the world.
void RegisterScenes(eng::World& world);
/// Name of the first scene of the game.
inline constexpr const char* kFirstScene = "Splash";
