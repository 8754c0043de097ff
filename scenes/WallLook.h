#pragma once
// The wall's players as the match shows them: each with his own shirt number, the same
// on his front and his back and no two alike in the pool, and a jump at the kick.
// Applied once the wall has dressed its figures (after the kit and its numbers are set).
class Wall;

/// Gives every figure of the wall's renderers one number for both of his shirt's decals,
/// keeping the front number the kit drew for him unless a player before him has it (then
/// the next free one from 2 to 21).  Draws nothing from the game's random source.
void NumberTheWall(Wall& wall);
/// Adds the jump at the kick (WallJump) to every player of the wall's pool.
void AddWallJumps(Wall& wall);
