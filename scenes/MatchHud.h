#pragma once
// Pieces the match modes' screens share: the way home restyled as a corner
// control clear of the modes' score bars, and a bar across the top of the screen.
#include "engine/core/Math.h"
namespace eng { class SceneObject; }

/// Moves the way-home control ("LoadSceneName:MainMenu") to `pos` from `anchor` (reference
/// pixels, its centre), at the corner controls' size, with an icon.
void PlaceWayHome(eng::SceneObject* canvas, eng::Vec2 anchor, eng::Vec2 pos);
/// A bar across the top of the screen, `height` reference pixels, in the safe area.
eng::SceneObject* MakeTopBar(eng::SceneObject* canvas, const char* name, float height);
