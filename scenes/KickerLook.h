#pragma once
// The footballer at the ball in the match scenes: the player chosen in the shop,
// in the outfit chosen in the editor, seen from behind, striking at the kick.
namespace eng { class World; }

void AddKicker(eng::World& w);
