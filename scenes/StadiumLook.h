#pragma once
// The stadium around every match scene: four stands of seated spectators rising
// away from the pitch and meeting at the corners (so no view down the pitch, from
// either end, looks out into the sky), a roof edge over each, a low wall at their
// feet, and advertising boards along the perimeter.  All of it is a few large
// textured quads: the detail is in the generated crowd and board textures.
namespace eng { class World; }

void AddStadium(eng::World& w);
