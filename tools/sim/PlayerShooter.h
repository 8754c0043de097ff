#pragma once
// A shooter that plays like a person, for the simulator.  The computer shooter aims
// anywhere on a side and bends its kicks at random, whichever way; a person picks a
// spot (a third of the way in from a post, which players learn quickly), at a height
// of their choosing when no wall is up (over the wall when one is), launches along
// that aim with an error, and bends the ball towards the side they aim at.  The
// error is a spread in metres at the goal line (one standard deviation across and one
// in height, measured from scripted swipes by freekick-aim).  The flight is planned and steered with the computer shooter's own
// machinery, so only the aim and the bend differ.
class ShootAI;

namespace sim {

/// Where the person aims across the goal (m from the centre): a third inside the posts.
inline constexpr float kPlayerAimX = 3.66f * 2.0f / 3.0f;

/// Plans a person-like kick from where the ball lies and starts it on `ai` (raising the
/// kick's EventShoot, as the computer's kick does).  Draws from the world's random source.
void ShootLikeAPlayer(ShootAI& ai, float spread, float heightSpread);

} // namespace sim
