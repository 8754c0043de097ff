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

    /// Resamples every track at `rate` keys per second so that sampling is a table lookup
    /// and a short normalised lerp (used for clips loaded from resources).
    void Bake(float rate = 60);
    bool baked() const { return bakeStep_ > 0; }
    /// Track `i` at `seconds`, from the baked table when there is one.
    Quat TrackRotation(size_t i, float seconds) const;
    Vec3 TrackPosition(size_t i, float seconds) const;
    /// For baked clips: the table row `row` and the fraction `s` towards the next row at
    /// `seconds` (one lookup serves every track of the clip).
    void BakedFrame(float seconds, size_t& row, float& s) const;
    /// Unnormalised lerp of track `i` between rows (callers that blend normalise once at the end).
    Quat BakedRotation(size_t i, size_t row, float s) const {
        const auto& k = bakedRot_[i];
        return k[row] * (1 - s) + k[row + 1] * s;
    }
    Vec3 BakedPosition(size_t i, size_t row, float s) const {
        const auto& k = bakedPos_[i];
        return k[row] * (1 - s) + k[row + 1] * s;
    }

private:
    float bakeStep_ = 0;
    size_t bakeRows_ = 0;
    std::vector<std::vector<Quat>> bakedRot_; // per track, empty when the track has no rotations
    std::vector<std::vector<Vec3>> bakedPos_;
};

} // namespace eng::anim
