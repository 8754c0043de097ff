#include "engine/animation/Clip.h"
#include <algorithm>

namespace eng::anim {

BoneTrack& Clip::Track(const std::string& bone) {
    for (auto& t : tracks)
        if (t.bone == bone) return t;
    tracks.push_back(BoneTrack{bone, {}, {}});
    return tracks.back();
}

namespace {
template <class Key>
size_t UpperKey(const std::vector<Key>& keys, float t) {
    // Keys are few (a handful per track): a linear scan beats a binary search.
    size_t i = 0;
    while (i < keys.size() && keys[i].time <= t) ++i;
    return i;
}
} // namespace

Quat Clip::SampleRotation(const BoneTrack& tr, float t) {
    const auto& k = tr.rotations;
    if (k.empty()) return Quat(1, 0, 0, 0);
    const size_t hi = UpperKey(k, t);
    if (hi == 0) return k.front().value;
    if (hi >= k.size()) return k.back().value;
    const auto& a = k[hi - 1];
    const auto& b = k[hi];
    const float span = b.time - a.time;
    const float s = span > 0 ? (t - a.time) / span : 1.0f;
    return glm::normalize(glm::slerp(a.value, b.value, s));
}

Vec3 Clip::SamplePosition(const BoneTrack& tr, float t) {
    const auto& k = tr.positions;
    if (k.empty()) return Vec3(0);
    const size_t hi = UpperKey(k, t);
    if (hi == 0) return k.front().value;
    if (hi >= k.size()) return k.back().value;
    const auto& a = k[hi - 1];
    const auto& b = k[hi];
    const float span = b.time - a.time;
    const float s = span > 0 ? (t - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, s);
}

} // namespace eng::anim
