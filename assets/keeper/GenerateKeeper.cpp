// Writes the keeper's animation resource: its rig, its clips (the ready stance, side
// steps, the sideways dive with its landing and getting up, each in eight variants
// blended by direction, distance and height, the centre dive with its catch) and the
// controllers of the 14
// levels for the keeper and for its measuring clone.  The dive plays faster
// at higher levels, which shortens the dive window the keeper times its dive by.
//
// Usage: fk_gen_keeper OUTPUT.json
#include "assets/rig/BodyRig.h"
#include "engine/animation/AnimationSet.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <fmt/format.h>

using namespace eng;
using namespace eng::anim;
using fkassets::RotX;
using fkassets::RotZ;

namespace {

std::vector<RigBone> Rig() { return fkassets::BodyRig(true); }

// One keyed pose of the bones a clip animates.  The defaults are the ready stance: knees
// bent, weight forward, hands in front of the body at the height of the hips.
struct Pose {
    Vec3 hips{0, 0.82f, 0};
    Quat hipsRot{1, 0, 0, 0};
    Quat chest = RotX(-14);
    Quat armL = RotZ(14) * RotX(38), armR = RotZ(-14) * RotX(38);
    Quat foreL = RotX(55), foreR = RotX(55);
    Quat thighL = RotX(38), thighR = RotX(38);
    Quat shinL = RotX(-62), shinR = RotX(-62);
};

Quat Slerp(const Quat& a, const Quat& b, float t) {
    Quat q = b;
    if (glm::dot(a, b) < 0) q = -q;
    return glm::normalize(glm::slerp(a, q, t));
}

// Part of the way from pose `a` to pose `b`, every bone alike.
Pose Mix(const Pose& a, const Pose& b, float t) {
    Pose p;
    p.hips = a.hips + (b.hips - a.hips) * t;
    p.hipsRot = Slerp(a.hipsRot, b.hipsRot, t);
    p.chest = Slerp(a.chest, b.chest, t);
    p.armL = Slerp(a.armL, b.armL, t);
    p.armR = Slerp(a.armR, b.armR, t);
    p.foreL = Slerp(a.foreL, b.foreL, t);
    p.foreR = Slerp(a.foreR, b.foreR, t);
    p.thighL = Slerp(a.thighL, b.thighL, t);
    p.thighR = Slerp(a.thighR, b.thighR, t);
    p.shinL = Slerp(a.shinL, b.shinL, t);
    p.shinR = Slerp(a.shinR, b.shinR, t);
    return p;
}

constexpr float kMostTurnPerKey = 140; // degrees

// The legs' lowest point in a pose (the surface of the thighs, shins and boots, by the
// rig's bone lengths and the keeper's part sizes), in metres above the grass.
float LowestLeg(const Pose& p) {
    float low = 1e9f;
    for (float side : {1.0f, -1.0f}) {
        const Quat& thighRot = side > 0 ? p.thighL : p.thighR;
        const Quat& shinRot = side > 0 ? p.shinL : p.shinR;
        const Vec3 hip = p.hips + p.hipsRot * Vec3(0.1f * side, -0.05f, 0);
        const Quat thigh = p.hipsRot * thighRot;
        const Vec3 knee = hip + thigh * Vec3(0, -0.44f, 0);
        const Vec3 ankle = knee + thigh * shinRot * Vec3(0, -0.42f, 0);
        low = std::min({low, hip.y - 0.08f, knee.y - 0.08f, ankle.y - 0.05f});
    }
    return low;
}

// No key may put a leg into the grass: where one would, the hips are lifted (a foot on
// the ground may sink a couple of centimetres into the turf).
constexpr float kTurf = 0.02f; // m

std::shared_ptr<Clip> MakeClip(std::string name, float length, bool loop,
                               std::vector<std::pair<float, Pose>> keys) {
    // Between two keys the bones turn evenly; where a pose on the way would put a leg into
    // the grass, three poses between the pair are keyed too, so that the lift holds there.
    std::vector<std::pair<float, Pose>> fine;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) {
            std::vector<std::pair<float, Pose>> between;
            bool under = false;
            for (float u : {0.25f, 0.5f, 0.75f}) {
                between.emplace_back(keys[i - 1].first + (keys[i].first - keys[i - 1].first) * u,
                                     Mix(keys[i - 1].second, keys[i].second, u));
                under = under || LowestLeg(between.back().second) < -kTurf;
            }
            if (under) fine.insert(fine.end(), between.begin(), between.end());
        }
        fine.push_back(keys[i]);
    }
    keys = std::move(fine);
    for (auto& [time, p] : keys) p.hips.y += std::max(0.0f, -kTurf - LowestLeg(p));
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    auto rot = [&](const char* bone, Quat Pose::*m) {
        auto& t = c->Track(bone);
        for (auto& [time, p] : keys) t.rotations.push_back({time * length, p.*m});
    };
    auto& hips = c->Track("hips");
    for (auto& [time, p] : keys) {
        hips.positions.push_back({time * length, p.hips});
        hips.rotations.push_back({time * length, p.hipsRot});
    }
    rot("chest", &Pose::chest);
    rot("upperarm_l", &Pose::armL);
    rot("upperarm_r", &Pose::armR);
    rot("forearm_l", &Pose::foreL);
    rot("forearm_r", &Pose::foreR);
    rot("thigh_l", &Pose::thighL);
    rot("thigh_r", &Pose::thighR);
    rot("shin_l", &Pose::shinL);
    rot("shin_r", &Pose::shinR);
    // Between two keys a bone turns the short way round; near a half turn the short way is
    // a toss-up, and the variants a blend mixes could go round opposite ways.
    for (const BoneTrack& t : c->tracks)
        for (size_t i = 1; i < t.rotations.size(); ++i) {
            const float turn = glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(glm::dot(t.rotations[i - 1].value, t.rotations[i].value)))));
            if (turn > kMostTurnPerKey)
                std::fprintf(stderr, "fk_gen_keeper: warning: %s turns %s by %.0f degrees between keys %zu and %zu\n",
                             c->name.c_str(), t.bone.c_str(), turn, i - 1, i);
        }
    return c;
}

// The ready stance with a small sway of the upper body and the weight from foot to foot.
std::shared_ptr<Clip> Idle() {
    Pose a, left, down, right;
    left.hips.x = 0.012f;
    left.hipsRot = RotZ(-1.2f);
    left.chest = RotZ(2.0f) * RotX(-15);
    down.hips.y = 0.81f;
    down.chest = RotX(-16);
    down.foreL = down.foreR = RotX(60);
    right.hips.x = -0.012f;
    right.hipsRot = RotZ(1.2f);
    right.chest = RotZ(-2.0f) * RotX(-15);
    return MakeClip("idle", 2.4f, true, {{0, a}, {0.25f, left}, {0.5f, down}, {0.75f, right}, {1, a}});
}

// A side step; `s` +1 steps towards +x (the keeper's left), -1 towards -x.
std::shared_ptr<Clip> Step(const char* name, float s) {
    Pose a, b;
    a.thighL = RotZ(s * 18) * RotX(38);
    a.thighR = RotZ(s * 6) * RotX(38);
    b.thighL = RotZ(-s * 6) * RotX(38);
    b.thighR = RotZ(-s * 18) * RotX(38);
    a.hipsRot = RotZ(-s * 3);
    b.hipsRot = RotZ(s * 1);
    return MakeClip(name, 0.6f, true, {{0, a}, {0.5f, b}, {1, a}});
}

// ---- the sideways dive: take-off, flight, landing, getting up ----
// `s` +1 dives towards +x (the keeper's left), -1 towards -x; `high` and `far` pick the
// variant the blend mixes by "height" and "distance".  The near foot (on the dive's side)
// pushes off, the body rolls towards the ball and is laid out along the arc, reaching
// full stretch at four fifths of the dive and travelling on to its end pose there (the
// clone's measure of the reach); then it falls onto its side, hip and shoulder on the
// grass, gathers the arms in and gets up into the stance.
struct DiveShape {
    float s;
    bool high, far;
    float x() const { return far ? 1.15f : 0.3f; }
    float y() const { return high ? 1.2f : 0.35f; }
    float roll() const { return far ? (high ? 55.0f : 85.0f) : (high ? 20.0f : 45.0f); }
    // Arms over the head; stretched out along the grass (not into it) in the far low dive.
    float arm() const { return high ? 168.0f : (far ? 165.0f : 140.0f); }
    bool left() const { return s > 0; }
    std::string Name(const char* what) const {
        return fmt::format("{}_{}_{}_{}", what, left() ? "L" : "R", high ? "high" : "low", far ? "far" : "near");
    }
    Quat& Near(Pose& p, bool thigh) const { return thigh ? (left() ? p.thighL : p.thighR) : (left() ? p.shinL : p.shinR); }
    Quat& Far(Pose& p, bool thigh) const { return thigh ? (left() ? p.thighR : p.thighL) : (left() ? p.shinR : p.shinL); }
};

// How far the arm away from the ball swings up in front of the face, degrees.
constexpr float kTrailArm = 155;
// ... and out to the side, so that the two gloves cover more of the goal between them.
constexpr float kTrailOut = 40;

// The end of the dive: the pose the clone holds for the reach.
Pose DiveEnd(const DiveShape& d) {
    Pose end;
    end.hips = {d.s * d.x(), d.y(), 0};
    end.hipsRot = RotZ(-d.s * d.roll());
    end.chest = Quat(1, 0, 0, 0);
    // The leading arm stretched out over the head, the other swung up over the head in
    // front of the face, both towards the ball.
    (d.left() ? end.armL : end.armR) = RotZ(d.s * d.arm());
    (d.left() ? end.armR : end.armL) = RotZ(d.s * kTrailOut) * RotX(kTrailArm);
    end.foreL = end.foreR = RotX(0);
    (d.left() ? end.foreR : end.foreL) = RotX(20);
    d.Near(end, true) = RotX(8);
    d.Near(end, false) = RotX(-12);
    d.Far(end, true) = RotX(20);
    d.Far(end, false) = RotX(-28);
    // Low and not far: the body is only half over, so the legs swing out sideways along
    // the grass and bend rather than point down into it.
    if (!d.high && !d.far) {
        d.Near(end, true) = RotZ(-d.s * 40) * RotX(30);
        d.Far(end, true) = RotZ(-d.s * 40) * RotX(45);
        d.Near(end, false) = RotX(-55);
        d.Far(end, false) = RotX(-70);
    }
    return end;
}

// Lying on the side of the dive, hip and shoulder on the grass, the arms still stretched
// out over the head along the grass.
Pose Landed(const DiveShape& d) {
    Pose p;
    p.hips = {d.s * d.x(), 0.205f, 0};
    p.hipsRot = RotZ(-d.s * 90);
    // The chest turned a little towards the grass, so that the shoulder underneath comes
    // up off it (turned square, the shoulder's joint would lie below the grass).
    p.chest = fkassets::RotY(d.s * 45);
    // The arm underneath lies along the grass, the one on top a little above it.
    const float under = 176, over = 150;
    (d.left() ? p.armL : p.armR) = RotZ(d.s * under);
    (d.left() ? p.armR : p.armL) = RotZ(d.s * kTrailOut) * RotX(over);
    p.foreL = p.foreR = RotX(0);
    // The forearm underneath bends up off the grass (the upper arm stays short of a half
    // turn, which a blend could take either way round).
    (d.left() ? p.foreL : p.foreR) = RotZ(d.s * 22);
    p.thighL = p.thighR = RotX(14);
    p.shinL = p.shinR = RotX(-22);
    return p;
}

// On the way to the ball held at the chest: the arm on top comes over in front of the
// face, the one underneath stays stretched out along the grass.
Pose Gathering(const DiveShape& d) {
    Pose p = Landed(d);
    (d.left() ? p.armR : p.armL) = RotZ(d.s * 30) * RotX(115);
    (d.left() ? p.foreR : p.foreL) = RotX(45);
    return p;
}

// Still on the side, the ball gathered in: the arm on top holds it to the chest.
Pose Gathered(const DiveShape& d) {
    Pose p = Landed(d);
    (d.left() ? p.armR : p.armL) = RotZ(d.s * 15) * RotX(80);
    (d.left() ? p.foreR : p.foreL) = RotX(85);
    p.thighL = p.thighR = RotX(30);
    p.shinL = p.shinR = RotX(-45);
    return p;
}

// The dive's timing, as fractions of its length: the near foot loads, pushes off, and
// the body reaches full stretch early, then drifts on along the arc to the end pose, so
// the reach is there before the ball while the dive still ends when the window does.
constexpr float kLoadAt = 0.12f, kPushAt = 0.33f, kStretchAt = 0.64f;
constexpr int kDiveKeys = 12; // keys from the stance to full stretch

// How far the body and arms are from the stance to full stretch at fraction `u` of the
// way: eased in and out only a little, so that the speed through the middle (where the
// arm away from the ball swings over the head) stays close to the average.
float Progress(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    const float smooth = u * u * (3 - 2 * u);
    return 0.7f * u + 0.3f * smooth;
}

std::shared_ptr<Clip> Dive(const DiveShape& d) {
    const Pose start;
    const Pose end = DiveEnd(d);
    // Full stretch on the arc, a little above and short of where it ends.
    Pose stretch = end;
    stretch.hips = {d.s * d.x() * 0.94f, d.y() + (d.high ? 0.12f : 0.06f), 0};
    stretch.hipsRot = RotZ(-d.s * d.roll() * 0.94f);
    // The legs: loading on the near foot (the far leg light), the push (the near leg
    // straight, the far knee driving up), then stretched out behind the body.
    Pose load = start, push = start;
    d.Near(load, true) = RotX(55);
    d.Near(load, false) = RotX(-95);
    d.Far(load, true) = RotX(30);
    d.Far(load, false) = RotX(-50);
    d.Near(push, true) = RotX(6);
    d.Near(push, false) = RotX(-8);
    d.Far(push, true) = RotX(62);
    d.Far(push, false) = RotX(-85);
    const std::pair<float, const Pose*> legKeys[] = {{0, &start}, {kLoadAt, &load}, {kPushAt, &push}, {kStretchAt, &stretch}};
    auto legsAt = [&](float t, Pose& p) {
        size_t i = 1;
        while (i + 1 < std::size(legKeys) && t > legKeys[i].first) ++i;
        const float u = (t - legKeys[i - 1].first) / (legKeys[i].first - legKeys[i - 1].first);
        const Pose m = Mix(*legKeys[i - 1].second, *legKeys[i].second, std::clamp(u, 0.0f, 1.0f));
        p.thighL = m.thighL;
        p.thighR = m.thighR;
        p.shinL = m.shinL;
        p.shinR = m.shinR;
    };
    // The body and arms move evenly from the stance to full stretch, so no part of them
    // whips through in a frame or two; the hips dip onto the near foot first.
    std::vector<std::pair<float, Pose>> keys;
    for (int i = 0; i < kDiveKeys; ++i) {
        const float t = kStretchAt * float(i) / float(kDiveKeys - 1);
        Pose p = Mix(start, stretch, Progress(t / kStretchAt));
        p.hips.y -= 0.1f * std::sin(3.14159265f * std::min(1.0f, t / (kPushAt + 0.05f)));
        p.chest = Slerp(RotX(-20), stretch.chest, Progress(t / kStretchAt));
        if (i == 0) p.chest = start.chest;
        legsAt(t, p);
        keys.emplace_back(t, p);
    }
    keys.emplace_back(1.0f, end);
    return MakeClip(d.Name("dive"), 1, false, keys);
}

// The fall from the dive's end onto the side: longer from a high dive.
constexpr float kLandLength = 0.85f; // s
constexpr float kAirborne = 0.1f;    // s the body stays at full stretch after the dive
std::shared_ptr<Clip> Land(const DiveShape& d) {
    const Pose end = DiveEnd(d);
    const Pose down = Landed(d);
    const float fall = kAirborne + (d.high ? 0.42f : 0.2f); // s to the grass
    // Still in the air for a moment at full stretch, then falling faster as it goes.
    Pose drift = Mix(end, down, 0.06f);
    drift.hips.y = end.hips.y - 0.02f;
    Pose mid = Mix(end, down, 0.5f);
    mid.hips.y = end.hips.y + (down.hips.y - end.hips.y) * 0.35f;
    return MakeClip(d.Name("land"), kLandLength, false,
                    {{0, end},
                     {kAirborne / kLandLength, drift},
                     {fall * 0.5f / kLandLength, mid},
                     {fall / kLandLength, down},
                     {(fall / kLandLength + 1) * 0.5f, Gathering(d)},
                     {1, Gathered(d)}});
}

// Where a pose puts the ankle of the left (`side` +1) or right (-1) leg, clip space.
Vec3 Ankle(const Pose& p, float side) {
    const Quat& thighRot = side > 0 ? p.thighL : p.thighR;
    const Quat& shinRot = side > 0 ? p.shinL : p.shinR;
    const Vec3 hip = p.hips + p.hipsRot * Vec3(0.1f * side, -0.05f, 0);
    const Quat thigh = p.hipsRot * thighRot;
    return hip + thigh * Vec3(0, -0.44f, 0) + thigh * shinRot * Vec3(0, -0.42f, 0);
}

// Bends the left (`side` +1) or right (-1) leg so that its ankle is at `ankle` (clip
// space) with the knee forward: a foot planted on the grass stays where it is while the
// hips move over it.
void PlantLeg(Pose& p, float side, Vec3 ankle) {
    constexpr float a = 0.44f, c = 0.42f; // thigh and shin
    const Vec3 hip = p.hips + p.hipsRot * Vec3(0.1f * side, -0.05f, 0);
    Vec3 d = glm::inverse(p.hipsRot) * (ankle - hip);
    const float len = std::clamp(glm::length(d), 0.15f, a + c - 0.002f);
    d = glm::normalize(d);
    // The knee's bend from the lengths, and how far behind the thigh's line it puts the ankle.
    const float bend = 3.14159265f - std::acos(std::clamp((a * a + c * c - len * len) / (2 * a * c), -1.0f, 1.0f));
    const float behind = std::atan2(c * std::sin(bend), a + c * std::cos(bend));
    const Quat aim = glm::rotation(Vec3(0, -1, 0), d);
    (side > 0 ? p.thighL : p.thighR) = glm::normalize(aim * glm::angleAxis(behind, Vec3(1, 0, 0)));
    (side > 0 ? p.shinL : p.shinR) = glm::angleAxis(-bend, Vec3(1, 0, 0));
}

// Rolls up from the side where the body lies (the arm underneath pushing off the grass)
// into a crouch with both feet planted, rises over them, and side-steps back to the spot
// the dive left from: a foot on the grass stays put until it steps, and the body never
// slides over the ground.
constexpr float kFootOnGrass = 0.05f; // m: the ankle's height with the boot's sole on the grass

std::shared_ptr<Clip> GetUp(const DiveShape& d) {
    const Pose lying = Gathered(d);
    const Pose stance;
    Pose push = lying;
    (d.left() ? push.armL : push.armR) = RotZ(d.s * 165) * RotX(20);
    push.hips.y = 0.3f;
    push.hipsRot = RotZ(-d.s * 70);
    // The crouch over the feet: the foot underneath stays where it lay on the grass, the
    // other comes down beside it where the stance has it.
    const Vec3 lay = Ankle(lying, d.s);
    const Vec3 footNear{lay.x, kFootOnGrass, lay.z};
    const float riseX = footNear.x - Ankle(stance, d.s).x;
    const Vec3 footFar = Ankle(stance, -d.s) + Vec3(riseX, 0, 0);
    const Vec3 footL = d.left() ? footNear : footFar, footR = d.left() ? footFar : footNear;
    PlantLeg(push, d.s, footNear);
    Pose crouch = stance;
    crouch.hips = {riseX, 0.5f, 0.04f};
    crouch.hipsRot = RotZ(-d.s * 12);
    crouch.chest = RotX(-30);
    (d.left() ? crouch.armL : crouch.armR) = RotZ(d.s * 40) * RotX(25);
    (d.left() ? crouch.armR : crouch.armL) = RotZ(-d.s * 10) * RotX(50);
    crouch.foreL = crouch.foreR = RotX(60);
    Pose rising = stance;
    rising.hips = {riseX, 0.72f, 0.01f};
    rising.chest = RotX(-20);
    Pose standing = stance;
    standing.hips.x = riseX;
    // Keys close together from pose `a` at `t0` to pose `b` at `t1`, the legs bent so that
    // the ankles are where `feet(u)` puts them (u from 0 to 1 over the way): poses keyed
    // only at the ends would let a planted foot drift between them.
    std::vector<std::pair<float, Pose>> keys = {{0, lying}};
    auto segment = [&](float t0, float t1, const Pose& a, const Pose& b, auto feet, int n) {
        for (int k = 1; k <= n; ++k) {
            const float u = float(k) / float(n);
            Pose p = Mix(a, b, u);
            const std::pair<Vec3, Vec3> f = feet(u);
            PlantLeg(p, 1, f.first);
            PlantLeg(p, -1, f.second);
            keys.emplace_back(t0 + (t1 - t0) * u, p);
        }
    };
    // Onto the foot underneath (it comes down onto the grass where it lay), the other leg
    // still as it lay, then the other foot down beside it.
    auto lr = [&](Vec3 nearFoot, Vec3 farFoot) { return d.left() ? std::pair{nearFoot, farFoot} : std::pair{farFoot, nearFoot}; };
    segment(0, 0.14f, lying, push, [&](float u) { return lr(lay + (footNear - lay) * u, Ankle(Mix(lying, push, u), -d.s)); }, 5);
    const Vec3 farPush = Ankle(push, -d.s);
    segment(0.14f, 0.3f, push, crouch, [&](float u) {
        const float across = std::min(1.0f, u / 0.75f);
        Vec3 f = farPush + (footFar - farPush) * (across * across * (3 - 2 * across));
        f.y = std::max(f.y, kFootOnGrass + 0.06f * std::sin(3.14159265f * u)); // clear of the grass, down from above
        return lr(footNear, f);
    }, 12);
    auto still = [&](float) { return std::pair{footL, footR}; };
    segment(0.3f, 0.52f, crouch, rising, still, 8);
    segment(0.52f, 0.6f, rising, standing, still, 3);
    // Side steps back, two alike in every variant so that a blend of two variants keeps
    // its planted foot still too: the foot on the dive's side moves first, the other
    // follows, each lifted clear of the grass before it moves.
    constexpr int steps = 2;
    const float way = -riseX / float(steps);
    const bool leadLeft = d.left();
    Vec3 l = footL, r = footR;
    const float each = (1.0f - 0.6f) / float(2 * steps); // s of the clip per foot's move
    float t = 0.6f;
    for (int i = 0; i < steps; ++i)
        for (int foot = 0; foot < 2; ++foot) {
            const bool moveLeft = (foot == 0) == leadLeft;
            const Vec3 from = moveLeft ? l : r;
            const float hipsFrom = riseX + way * (float(i) + 0.5f * float(foot));
            Pose a = standing, b = standing;
            a.hips.x = hipsFrom;
            b.hips.x = hipsFrom + 0.5f * way;
            const bool last = i == steps - 1 && foot == 1;
            auto feet = [&, from, moveLeft](float u) {
                const float across = std::clamp((u - 0.2f) / 0.6f, 0.0f, 1.0f);
                Vec3 at = from + Vec3(way * across * across * (3 - 2 * across), 0, 0);
                at.y += 0.07f * std::sin(3.14159265f * u);
                return moveLeft ? std::pair{at, r} : std::pair{l, at};
            };
            segment(t, t + each, a, b, feet, last ? 5 : 6);
            if (last) keys.pop_back(); // the clip ends in the stance itself
            (moveLeft ? l : r) = from + Vec3(way, 0, 0);
            t += each;
        }
    keys.emplace_back(1.0f, stance);
    return MakeClip(d.Name("get_up"), 1.2f, false, keys);
}

std::shared_ptr<Clip> Centre(bool high) {
    Pose start, load, end;
    load.hips.y = 0.76f;
    load.thighL = load.thighR = RotX(48);
    load.shinL = load.shinR = RotX(-80);
    if (high) {
        end.hips.y = 1.15f;
        end.chest = RotX(-4);
        end.armL = RotZ(165);
        end.armR = RotZ(-165);
        end.foreL = end.foreR = RotX(0);
        end.thighL = end.thighR = RotX(5);
        end.shinL = end.shinR = RotX(-10);
    } else {
        // Down into a wide crouch, legs and arms spread to close the space at the feet.
        end.hips.y = 0.45f;
        end.armL = RotX(30) * RotZ(45);
        end.armR = RotX(30) * RotZ(-45);
        end.foreL = end.foreR = RotX(10);
        end.thighL = RotZ(40) * RotX(50);
        end.thighR = RotZ(-40) * RotX(50);
        end.shinL = RotZ(-10) * RotX(-60);
        end.shinR = RotZ(10) * RotX(-60);
    }
    // The arms on their way (a jump's arms go up through a half turn and more).
    load.armL = Slerp(start.armL, end.armL, 0.4f);
    load.armR = Slerp(start.armR, end.armR, 0.4f);
    Pose mid = end;
    mid.hips.y = (load.hips.y + end.hips.y) / 2;
    return MakeClip(high ? "centre_high" : "centre_low", 1, false, {{0, start}, {0.25f, load}, {0.6f, mid}, {1, end}});
}

// The catch for a ball at the keeper's chest: knees bent, leaning into the ball, both
// arms forward and the forearms up so the gloves meet before the chest, holding it.
std::shared_ptr<Clip> Catch() {
    Pose start, load, end;
    load.hips.y = 0.8f;
    load.thighL = load.thighR = RotX(40);
    load.shinL = load.shinR = RotX(-68);
    end.hips.y = 0.86f;
    end.chest = RotX(-12);
    end.armL = RotX(32) * RotZ(-8);
    end.armR = RotX(32) * RotZ(8);
    end.foreL = end.foreR = RotX(62);
    end.thighL = end.thighR = RotX(22);
    end.shinL = end.shinR = RotX(-40);
    Pose mid = end;
    mid.hips.y = 0.84f;
    return MakeClip("catch", 1, false, {{0, start}, {0.25f, load}, {0.6f, mid}, {1, end}});
}

std::shared_ptr<Motion> Leaf(AnimationSet& set, const std::string& name) { return Motion::FromClip(set.clips.at(name)); }

// The eight variants of one phase of the sideways dive ("dive", "land" or "get_up"),
// blended by direction, then height, then distance.
std::shared_ptr<Motion> SideMotion(AnimationSet& set, const char* phase) {
    auto side = [&](const char* s) {
        auto leaf = [&](const char* h, const char* d) { return Leaf(set, fmt::format("{}_{}_{}_{}", phase, s, h, d)); };
        auto low = Motion::Blend("distance", {{0, leaf("low", "near")}, {1, leaf("low", "far")}});
        auto high = Motion::Blend("distance", {{0, leaf("high", "near")}, {1, leaf("high", "far")}});
        return Motion::Blend("height", {{0, low}, {1, high}});
    };
    // "direction" 0 is far to the keeper's right (-x), 1 far to its left (+x).
    return Motion::Blend("direction", {{0, side("R")}, {1, side("L")}});
}

void AddParameters(Controller& c) {
    c.AddFloat("direction", 0.5f);
    c.AddFloat("distance", 0);
    c.AddFloat("height", 0);
    c.AddInt("move", 0);
}

// Dive playback rate per level (the dives are 1 s long at rate 1).  The clone plays the
// same dive, so the rate also sets the level's dive window (its length times the level's
// delay factor): a faster dive lets the keeper wait longer before it commits, when the
// ball's line is surer, and still get there.  The window is 1 s at level 1 and 0.94 s at
// level 2 (a longer one gains nothing: the keeper would commit at the kick), shortens by
// 0.03 s a level to 0.7 s at level 10, then takes two wider steps, to 0.62 s and to
// 0.505 s at level 12: between about 0.6 and 0.68 s a person's kicks meet the same
// keeper, and below 0.6 s the computer's corner kicks do.  Level 12 cannot go below
// 0.505 s: a kick from 5 m must still find it more than 0.3 of its dive late.  Level 0
// has the slowest dive and the latest start, so it arrives late.  The human level 13
// dives as it always has.
constexpr float kDiveSpeed[14] = {0.65f,   0.7f,    1.0638f, 1.0989f, 1.1364f, 1.1765f, 1.2195f,
                                   1.2658f, 1.3158f, 1.3699f, 1.4286f, 1.6129f, 1.98f,   1.2f};
float DiveSpeed(int level) { return kDiveSpeed[level < 0 ? 0 : level > 13 ? 13 : level]; }

std::shared_ptr<Controller> KeeperController(AnimationSet& set, int level) {
    auto c = std::make_shared<Controller>();
    c->name = fmt::format("GK_Level{}", level);
    AddParameters(*c);
    c->AddState("idle", Leaf(set, "idle"));
    c->AddState("move left", Leaf(set, "step_left"));
    c->AddState("move right", Leaf(set, "step_right"));
    c->AddState("save", SideMotion(set, "dive"), DiveSpeed(level));
    // Straight at the keeper: down into a crouch, the catch at the chest, or up with the arms.
    c->AddState("save center",
                Motion::Blend("height", {{0, Leaf(set, "centre_low")}, {0.5f, Leaf(set, "catch")}, {1, Leaf(set, "centre_high")}}),
                DiveSpeed(level));
    c->AddState("save end", SideMotion(set, "land"));
    c->AddState("get up", SideMotion(set, "get_up"));
    auto& l = c->AddTransition("idle", "move left");
    l.conditions = {{"move", ConditionMode::Equals, -1}};
    l.duration = 0.1f;
    auto& r = c->AddTransition("idle", "move right");
    r.conditions = {{"move", ConditionMode::Equals, 1}};
    r.duration = 0.1f;
    auto& lb = c->AddTransition("move left", "idle");
    lb.conditions = {{"move", ConditionMode::NotEqual, -1}};
    lb.duration = 0.1f;
    auto& rb = c->AddTransition("move right", "idle");
    rb.conditions = {{"move", ConditionMode::NotEqual, 1}};
    rb.duration = 0.1f;
    // Each phase starts from the pose the one before ends in, so the hand-overs are short.
    auto& se = c->AddTransition("save", "save end");
    se.hasExitTime = true;
    se.duration = 0.06f;
    auto& gu = c->AddTransition("save end", "get up");
    gu.hasExitTime = true;
    gu.duration = 0.1f;
    auto& ce = c->AddTransition("save center", "idle");
    ce.hasExitTime = true;
    ce.duration = 0.25f;
    auto& up = c->AddTransition("get up", "idle");
    up.hasExitTime = true;
    up.duration = 0.2f;
    c->defaultState = 0;
    return c;
}

// The clone holds the end pose of the dive for the current blend parameters: its state's
// length is the dive's length and its hands show the reach at the end of the dive.
std::shared_ptr<Controller> CloneController(AnimationSet& set, int level) {
    auto c = std::make_shared<Controller>();
    c->name = fmt::format("GKClone_Level{}", level);
    AddParameters(*c);
    int s = c->AddState("save", SideMotion(set, "dive"), DiveSpeed(level));
    c->states[s].frozen = true;
    c->states[s].cycleOffset = 1;
    c->defaultState = s;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    AnimationSet set;
    set.rig = Rig();
    set.limbs["LeftHand"] = {"upperarm_l", "forearm_l", "hand_l"};
    set.limbs["RightHand"] = {"upperarm_r", "forearm_r", "hand_r"};
    std::vector<std::shared_ptr<Clip>> clips = {Idle(), Step("step_left", 1), Step("step_right", -1),
                                                Centre(false), Centre(true), Catch()};
    for (float s : {1.0f, -1.0f})
        for (bool high : {false, true})
            for (bool far : {false, true}) {
                const DiveShape d{s, high, far};
                clips.push_back(Dive(d));
                clips.push_back(Land(d));
                clips.push_back(GetUp(d));
            }
    for (auto& c : clips) set.clips[c->name] = c;
    for (int level = 0; level < 14; ++level) {
        auto k = KeeperController(set, level);
        auto c = CloneController(set, level);
        std::string err;
        if (!k->Finalize(&err) || !c->Finalize(&err)) {
            std::fprintf(stderr, "fk_gen_keeper: %s\n", err.c_str());
            return 1;
        }
        set.controllers[k->name] = k;
        set.controllers[c->name] = c;
    }
    std::string err;
    if (!SaveAnimationSet(set, argv[1], &err)) {
        std::fprintf(stderr, "fk_gen_keeper: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
