#pragma once
// One keeper difficulty level.

struct LevelGK {
    float _responsive = 0;  ///< carried with each level; nothing reads it
    float _moveSpeed = 0;   ///< side-step speed factor (x baseSpeed of the side steps, m/s)
    float _flyDistance = 0; ///< most the keeper may slide in a dive beyond its hand's reach (m)

    LevelGK() = default;
    LevelGK(float responsive, float flyDistance, float moveSpeed)
        : _responsive(responsive), _moveSpeed(moveSpeed), _flyDistance(flyDistance) {}
};
