#pragma once
// The dressing and the sound of the match scene "2.ShootWall": the pitch's
// markings and grass, the ball's panels and soft shadow, the net's cords, the
// stands behind and beside the goal, the sky, the goal-detection pictures, and
// the match's sound manager with its event-to-sound logic.  The match scene's
// builder calls this once its objects exist; objects it does not find (by
// name) are left as they are.
namespace eng { class World; }

void AddShootWallLookAndSound(eng::World& world);

/// The match screen's level text and the first turn's swipe hint (over the play, under the
/// flow's panels).  For the scenes where the player kicks.
void AddMatchHints(eng::World& w);
