#pragma once
// An animation clip: keyframed local rotations (and optionally positions) of
// named bones, with a length in seconds and a loop flag.  Clips are shared,
// read-only data; the animator binds their tracks to a skeleton by bone name.
#include "engine/core/Math.h"
#include <string>
#include <vector>

namespace eng::anim {

struct RotationKey { float time = 0; Quat value{1, 0, 0, 0}; };
struct PositionKey { float time = 0; Vec3 value{0}; };

struct BoneTrack {
    std::string bone;
    std::vector<RotationKey> rotations; ///< ordered by time; empty: rotation not animated
    std::vector<PositionKey> positions; ///< ordered by time; empty: position not animated
};

class Clip {
public:
    std::string name;
    float length = 1;   ///< seconds
    bool loop = false;
    std::vector<BoneTrack> tracks;

    /// Track of `bone`, created when missing.
    BoneTrack& Track(const std::string& bone);
    /// Sample times are seconds, clamped to [0, length] (a looping clip wraps before this).
    static Quat SampleRotation(const BoneTrack& t, float seconds);
    static Vec3 SamplePosition(const BoneTrack& t, float seconds);
};

} // namespace eng::anim
