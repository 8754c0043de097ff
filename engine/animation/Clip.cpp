/*
 * Samples bone rotations and positions at a time in seconds, either from the keys or from a table
 * of evenly spaced rows. Until Bake has filled that table, TrackRotation and TrackPosition search
 * the keys; afterwards they divide the time by bakeStep_ and lerp between two neighbouring rows.
 * The table is a copy, so changes to tracks or length need another Bake to show.
 */
#include "engine/animation/Clip.h"
#include <algorithm>
#include <cmath>

namespace eng::anim {

// The reference points into the tracks vector, so a later call that adds a track can leave it
// dangling.
BoneTrack& Clip::Track(const std::string& bone) {
    for (auto& t : tracks)
        if (t.bone == bone) return t;
    tracks.push_back(BoneTrack{bone, {}, {}});
    return tracks.back();
}

namespace {
// Gives the index of the first key later than t, so 0 means before the first key and keys.size()
// means at or past the last. Keys at 0, 1, 2 with t = 1 give 2.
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
    if (a.value == b.value) return a.value; // a held pose stays bit for bit the same
    const float s = span > 0 ? (t - a.time) / span : 1.0f;
    // Close keys take the cheap normalised lerp (under 0.1 degree off); wide ones a slerp.
    Quat q = b.value;
    float d = glm::dot(a.value, b.value);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0) { q = -q; d = -d; }
    if (d > 0.995f) return glm::normalize(a.value * (1 - s) + q * s);
    return glm::normalize(glm::slerp(a.value, q, s));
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
    if (a.value == b.value) return a.value;
    const float s = span > 0 ? (t - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, s);
}

void Clip::Bake(float rate) {
    if (rate <= 0 || length <= 0) return;
    // The step is stretched so that the last row lands on length: 0.25 s at rate 10 gives
    // ceil(2.5) + 1 = 4 rows, 0.083 s apart. Two rows are the minimum because sampling reads row
    // and row + 1.
    const int n = std::max(2, static_cast<int>(std::ceil(length * rate)) + 1);
    bakeStep_ = length / static_cast<float>(n - 1);
    bakeRows_ = static_cast<size_t>(n);
    bakedRot_.assign(tracks.size(), {});
    bakedPos_.assign(tracks.size(), {});
    for (size_t i = 0; i < tracks.size(); ++i) {
        const BoneTrack& t = tracks[i];
        for (int k = 0; k < n; ++k) {
            const float s = std::min(length, static_cast<float>(k) * bakeStep_);
            if (!t.rotations.empty()) {
                Quat q = SampleRotation(t, s);
                // Keep neighbours in one hemisphere so the lerp between them is short.
                if (!bakedRot_[i].empty() && glm::dot(bakedRot_[i].back(), q) < 0) q = -q;
                bakedRot_[i].push_back(q);
            }
            if (!t.positions.empty()) bakedPos_[i].push_back(SamplePosition(t, s));
        }
    }
}

void Clip::BakedFrame(float seconds, size_t& row, float& s) const {
    const float f = std::clamp(seconds / bakeStep_, 0.0f, static_cast<float>(bakeRows_ - 1));
    // Stopping at the second to last row keeps row + 1 in range. With 61 rows a time at the end
    // gives f = 60, row = 59 and s = 1.
    row = std::min(static_cast<size_t>(f), bakeRows_ - 2);
    s = f - static_cast<float>(row);
}

Quat Clip::TrackRotation(size_t i, float seconds) const {
    if (bakeStep_ <= 0) return SampleRotation(tracks[i], seconds);
    const auto& k = bakedRot_[i];
    if (k.empty()) return Quat(1, 0, 0, 0);
    const float f = std::clamp(seconds / bakeStep_, 0.0f, static_cast<float>(k.size() - 1));
    const size_t a = std::min(static_cast<size_t>(f), k.size() - 2);
    if (k[a] == k[a + 1]) return k[a]; // a held pose stays bit for bit the same
    const float s = f - static_cast<float>(a);
    // No sign check is needed here, since Bake already put neighbouring rows in one hemisphere.
    return glm::normalize(k[a] * (1 - s) + k[a + 1] * s);
}

Vec3 Clip::TrackPosition(size_t i, float seconds) const {
    if (bakeStep_ <= 0) return SamplePosition(tracks[i], seconds);
    const auto& k = bakedPos_[i];
    if (k.empty()) return Vec3(0);
    const float f = std::clamp(seconds / bakeStep_, 0.0f, static_cast<float>(k.size() - 1));
    const size_t a = std::min(static_cast<size_t>(f), k.size() - 2);
    if (k[a] == k[a + 1]) return k[a];
    const float s = f - static_cast<float>(a);
    return glm::mix(k[a], k[a + 1], s);
}

} // namespace eng::anim
