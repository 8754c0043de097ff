#include "match/ShootAI.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/MyMultiSelection.h"
#include "match/Wall.h"
#include <algorithm>
#include <cmath>

using eng::Lerp;
using eng::Vec3;

namespace {

// Aim and bend (m).
constexpr float kAimInnerMax = 3.3f;    // difficulty 1 keeps the aim this far out
constexpr float kAimOuter = 3.45f;      // the widest aim, just inside the post
constexpr float kAimScale = 3.4f;       // aim at which the bend on that side is fully limited
constexpr float kBendMax = 3.5f;
constexpr float kBendShare = 0.95f;     // curve level 1 keeps the bend within 95..100 % of the limit
constexpr float kCurveNear = 16.5f;     // the bend curve runs from here ...
constexpr float kCurveSpan = 15.5f;     // ... over this many metres (to 32 m)
constexpr float kFarKick = 32.0f;
// Heights without a wall (m).
constexpr float kFreeYMin = 0.145f, kFreeYEndMax = 2.8f, kFreeYMidMax = 4.3f;
// Middle control point.
constexpr float kFarMiddle = -22.0f;    // balls further out put the middle this far in front
constexpr float kFarMiddleAhead = 11.0f;
// Sampling.
constexpr int kSlices = 10;
constexpr float kFirstPointZ = -3.0f;   // steering ends where the flight crosses this plane

float Abs(float v) { return std::abs(v); }

} // namespace

void ShootAI::OnCreate() {
    Shoot::OnCreate();
    shareAI = this;
    _ballPath.clear();
    _shootDirection = Direction::Both;
    RegisterOperation("ShootAI.shoot", std::function<void()>([this] { shoot(); }));
}

void ShootAI::OnStart() {
    Shoot::OnStart();
    _isShootByAI = false;
    _multiSelection = object().GetComponent<MyMultiSelection>();
}

void ShootAI::goalEvent(bool, Area) {
    _isShooting = false;
    _canControlBall = false;
}

void ShootAI::reset() {
    Shoot::reset();
    _isShootByAI = false;
}

void ShootAI::reset(float x, float z) {
    Shoot::reset(x, z);
    _isShootByAI = false;
}

void ShootAI::shoot() { shoot(_shootDirection, _curveLevel, _difficulty); }

void ShootAI::shoot(Direction shootDirection, float curveLevel, float difficulty) {
    EventShoot();
    _isShootByAI = true;
    _ballPath = createPath(shootDirection, curveLevel, difficulty, _ball->position());
    _index = int(_ballPath.size()) - 1;
    // A plan without a point (a steering limit beyond the ball) steers nothing.
    if (_index < 0) _isShootByAI = false;

    if (MyMultiSelection* ms = _multiSelection.get()) {
        ms->count = int(_ballPath.size());
        for (auto& go : ms->_gos)
            if (eng::SceneObject* o = go.get()) eng::Destroy(o);
        ms->_gos.clear();
        for (const Vec3& p : _ballPath) {
            eng::SceneObject* marker = world().CreateObject("PathPoint");
            marker->transform().SetPosition(p);
            ms->_gos.emplace_back(marker);
        }
    }
}

ShootAI::DataShootAI ShootAI::rowAt(float d) const {
    for (size_t i = 0; i + 1 < dataShootAI.size(); ++i) {
        const DataShootAI& A = dataShootAI[i];
        const DataShootAI& C = dataShootAI[i + 1];
        if (!(d <= C._distance)) continue;
        // A distance short of the first row gives a negative factor, which Lerp clamps.
        const float gap = C._distance - A._distance;
        const float u = gap != 0 ? (d - A._distance) / gap : 0.0f;
        return {Lerp(A._distance, C._distance, u),
                Lerp(A._yMid_Min, C._yMid_Min, u),
                Lerp(A._yEnd_Min_When_Mid_Min, C._yEnd_Min_When_Mid_Min, u),
                Lerp(A._yEnd_Max_When_Mid_Min, C._yEnd_Max_When_Mid_Min, u),
                Lerp(A._yMid_Max, C._yMid_Max, u),
                Lerp(A._yEnd_Min_When_Mid_Max, C._yEnd_Min_When_Mid_Max, u),
                Lerp(A._yEnd_Max_When_Mid_Max, C._yEnd_Max_When_Mid_Max, u)};
    }
    return dataShootAI.empty() ? DataShootAI{} : dataShootAI.back();
}

std::vector<Vec3> ShootAI::createPath(Direction direction, float curveLevel, float difficulty, Vec3 B) {
    auto& rng = eng::Random::Current();
    const float d = std::sqrt(B.x * B.x + B.z * B.z);

    if (direction == Direction::Both) direction = rng.Range(0, 2) == 0 ? Direction::Left : Direction::Right;

    // Heights from the table: the middle point's height, then the goal-line height
    // whose bounds follow from how high the middle is.
    float yMid = 0, yEndMin = 0, yEndMax = 0;
    auto fromRow = [&](const DataShootAI& r) {
        yMid = rng.Range(r._yMid_Min, r._yMid_Max);
        const float span = Abs(r._yMid_Max - r._yMid_Min);
        const float t = span > 0 ? Abs(yMid - r._yMid_Min) / span : 0.0f;
        yEndMin = Lerp(r._yEnd_Min_When_Mid_Min, r._yEnd_Min_When_Mid_Max, t);
        yEndMax = Lerp(r._yEnd_Max_When_Mid_Min, r._yEnd_Max_When_Mid_Max, t);
    };
    if (!dataShootAI.empty()) fromRow(rowAt(d));
    float yEndV = rng.Range(yEndMin, yEndMax);

    // Aim on the chosen side.
    const float s = Lerp(0, kAimInnerMax, difficulty);
    const float xEnd = direction == Direction::Right ? rng.Range(s, kAimOuter) : rng.Range(-kAimOuter, -s);

    // Bend limits: near kicks bend less towards the side they aim at.
    if (Abs(B.z) > kFarKick) {
        _maxLeft = -kBendMax;
        _maxRight = kBendMax;
    } else {
        const float k = _animationCurve.Evaluate((Abs(B.z) - kCurveNear) / kCurveSpan);
        const float m = Lerp(0, kBendMax, k);
        _maxRight = Lerp(kBendMax, m, xEnd / kAimScale);
        _maxLeft = Lerp(-kBendMax, -m, xEnd / -kAimScale);
    }

    // Bend, drawn on either side independently of the aim.
    const float c = Lerp(0, kBendShare, curveLevel);
    const float r1 = rng.Range(_maxLeft, c * _maxLeft);
    const float r2 = rng.Range(c * _maxRight, _maxRight);
    const float b = rng.Range(0, 2) == 0 ? r1 : r2;
    EventChangeCurveRange(b);

    float zMid = B.z < kFarMiddle ? B.z + kFarMiddleAhead : B.z * 0.5f;

    // Without a wall up the kick may fly at any height.
    if (Wall* wall = Wall::share; wall && !wall->_isWall) {
        yEndV = rng.Range(kFreeYMin, kFreeYEndMax);
        yMid = rng.Range(kFreeYMin, kFreeYMidMax);
        zMid = B.z * 0.5f;
    }

    const std::vector<Vec3> control{Vec3(xEnd, yEndV, 0), Vec3((B.x + xEnd) * 0.5f + b, yMid, zMid), B};
    _debugControlPoints = control;
    const Interpolate::Function ease = Interpolate::Ease(easeType);
    const Vec3 q = findPointInPathAtZ(ease, control, kSlices, kFirstPointZ);

    std::vector<Vec3> samples = Interpolate::NewBezier(ease, control, kSlices);
    _debugPath = samples;
    std::vector<Vec3> path;
    path.push_back(q);
    for (const Vec3& p : samples)
        if (p.z < -_ballControlLimit) path.push_back(p);
    path.pop_back(); // the ball's own position, or q itself when nothing lies in the steering zone
    return path;
}

Vec3 ShootAI::findPointInPathAtZ(Interpolate::Function ease, const std::vector<Vec3>& points, int slide, float z) {
    const std::vector<Vec3> s = Interpolate::NewBezier(ease, points, slide);
    for (size_t i = 0; i < s.size(); ++i) {
        if (!(s[i].z < z)) continue;
        if (i == 0) return s[0];
        const float den = s[i - 1].z - s[i].z;
        const float t = den != 0 ? eng::Clamp01((z - s[i].z) / den) : 0.0f;
        return s[i] + (s[i - 1] - s[i]) * t;
    }
    return Vec3(0);
}

void ShootAI::OnFrame() {
    // The keeper's control must exist in a scene with the AI shooter; without one the
    // user's kick runs, as with a computer keeper.
    GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share;
    const bool computerKeeps = !fly || fly->IsAIControl();
    if (computerKeeps && willBeShootByUser) {
        Shoot::OnFrame();
        return;
    }
    if (_isShooting && _isShootByAI) Steer();
}

void ShootAI::Steer() {
    if (_index >= int(_ballPath.size())) _index = int(_ballPath.size()) - 1;
    if (_index < 0) {
        _isShootByAI = false;
        return;
    }
    const Vec3 ballPos = _ball->position();
    while (ballPos.z > _ballPath[_index].z && _index > 0) --_index;
    if (ballPos.z > _ballPath[_index].z) {
        --_index;
        _isShootByAI = false; // passed the last point: the ball flies on freely
        return;
    }

    const Vec3 target = _ballPath[_index];
    const Vec3 local = _ballParent ? _ballParent->InverseTransformPoint(target) : target;
    const Vec3 ballLocal = _ball->transform().localPosition();
    const Vec3 diff = local - ballLocal;
    const float len = glm::length(diff);
    const Vec3 dir = len > 0 ? diff / len : Vec3(0, 0, 1);
    // The pass test above is in world z, the aim below in the kick frame: a point that
    // lies beside or behind the ball in that frame has been passed too.  Aiming at it
    // would ask for a near-infinite sideways speed and send the ball off the pitch.
    if (dir.z < 0.1f) {
        if (--_index < 0) _isShootByAI = false;
        return;
    }
    const float a1 = std::atan2(dir.x, dir.z);
    const float a2 = std::atan2(dir.y, dir.z);
    const float vxT = _zVelocity * std::tan(a1);
    const float vyT = _zVelocity * std::tan(a2);
    yVelocityTarget = vyT;

    const Vec3 vel = _ball->velocity();
    _remainTimeToNextPointZ = Abs(target.z - ballPos.z) / vel.z;
    // A ball at rest (the first frame) has no time to the point: the full target speed is set.
    const float T = std::isnan(_remainTimeToNextPointZ) ? 1.0f : eng::Clamp01(_remainTimeToNextPointZ);
    const Vec3 v = _ballParent ? _ballParent->InverseTransformDirection(vel) : vel;
    const Vec3 nv(Lerp(v.x, vxT, T), Lerp(v.y, vyT, T), _zVelocity);
    if (!std::isfinite(nv.x) || !std::isfinite(nv.y)) return; // a point straight beside the ball
    _ball->SetVelocity(_ballParent ? _ballParent->TransformDirection(nv) : nv);
}
