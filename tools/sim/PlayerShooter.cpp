#include "tools/sim/PlayerShooter.h"
#include "engine/core/Random.h"
#include "match/ShootAI.h"
#include "match/Wall.h"
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// ---- how a person shoots (m) ----
constexpr float kAimLow = 0.4f, kAimHigh = 1.9f;   // the heights a person aims at without a wall
constexpr float kRiseMin = 0.2f, kRiseMax = 1.4f;  // how far the middle of the flight rises above the aim
constexpr float kBendMin = 0.6f, kBendMax = 2.2f;  // the bend, towards the side aimed at
constexpr float kLowest = 0.145f;                   // the lowest crossing the computer's plans use
// The computer's plan: a middle point 11 m ahead of a far ball, 10 slices, steering up to
// the first point at z = -3.
constexpr float kFarMiddle = -22, kFarMiddleAhead = 11;
constexpr int kSlices = 10;
constexpr float kFirstPointZ = -3;

float Normal(eng::Random& rng) {
    // Box-Muller on two uniform draws.
    const float u = std::max(rng.Range(0.0f, 1.0f), 1e-6f);
    const float v = rng.Range(0.0f, 1.0f);
    return std::sqrt(-2 * std::log(u)) * std::cos(6.2831853f * v);
}

} // namespace

void ShootLikeAPlayer(ShootAI& ai, float spread, float heightSpread) {
    auto& rng = eng::Random::Current();
    const eng::Vec3 B = ai._ball->position();
    const float side = rng.Range(0, 2) == 0 ? -1.0f : 1.0f;
    const bool wallUp = Wall::share && Wall::share->_isWall;

    // Over a wall the heights are the computer's, by distance (the ball must clear it);
    // otherwise the person picks a height and the flight rises a little above it.
    float yMid, yEnd;
    if (wallUp && !ai.dataShootAI.empty()) {
        const ShootAI::DataShootAI r = ai.rowAt(std::sqrt(B.x * B.x + B.z * B.z));
        yMid = rng.Range(r._yMid_Min, r._yMid_Max);
        const float span = std::fabs(r._yMid_Max - r._yMid_Min);
        const float t = span > 0 ? std::fabs(yMid - r._yMid_Min) / span : 0.0f;
        yEnd = rng.Range(r._yEnd_Min_When_Mid_Min + (r._yEnd_Min_When_Mid_Max - r._yEnd_Min_When_Mid_Min) * t,
                         r._yEnd_Max_When_Mid_Min + (r._yEnd_Max_When_Mid_Max - r._yEnd_Max_When_Mid_Min) * t);
    } else {
        yEnd = rng.Range(kAimLow, kAimHigh);
        yMid = yEnd + rng.Range(kRiseMin, kRiseMax);
    }
    // Where the ball really crosses: the aim with the person's error.
    const float xEnd = side * kPlayerAimX + spread * Normal(rng);
    yEnd = std::max(kLowest, yEnd + heightSpread * Normal(rng));
    const float bend = side * rng.Range(kBendMin, kBendMax);
    const float zMid = !wallUp ? B.z * 0.5f : B.z < kFarMiddle ? B.z + kFarMiddleAhead : B.z * 0.5f;

    const std::vector<eng::Vec3> control{eng::Vec3(xEnd, yEnd, 0), eng::Vec3((B.x + xEnd) * 0.5f + bend, yMid, zMid), B};
    ai._debugControlPoints = control;
    const Interpolate::Function ease = Interpolate::Ease(ai.easeType);
    std::vector<eng::Vec3> path{ShootAI::findPointInPathAtZ(ease, control, kSlices, kFirstPointZ)};
    for (const eng::Vec3& p : Interpolate::NewBezier(ease, control, kSlices))
        if (p.z < -ai._ballControlLimit) path.push_back(p);
    path.pop_back();

    Shoot::EventShoot.Raise();
    ai._isShootByAI = true;
    ai._ballPath = std::move(path);
    ai._index = int(ai._ballPath.size()) - 1;
    if (ai._index < 0) ai._isShootByAI = false;
}

} // namespace sim
