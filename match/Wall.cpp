/*
 * Builds the wall for a kick from a pool of figures and restyles their materials. IsWall switches
 * the wall on or off; setWall then takes the ball's position, works out the heading to the goal,
 * picks that many players at random and lines them up against the near post. A player moves
 * between _bodiesEditor and _bodies, so it is in one list at a time. setWallAlpha and
 * setWallUniform work on _renderers and do not depend on who was picked.
 */
#include "match/Wall.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include <cmath>
#include <string>

using eng::Vec3;

namespace {
constexpr float kWallAhead = 11;     // m along z from the ball
constexpr float kPlayerStep = 0.5f;  // m between players
constexpr float kSeeThroughAlpha = 0.4f;

// Line through p along u meets the plane through q with normal m; the zero vector when
// the line runs parallel to the plane.
Vec3 LinePlane(const Vec3& p, const Vec3& u, const Vec3& q, const Vec3& m) {
    const float denom = glm::dot(u, m);
    if (denom == 0) return Vec3(0);
    // setWall passes a unit u, so t is metres along the line: with the plane 11 m ahead in z and
    // u.z = 0.8, t is 13.75.
    const float t = glm::dot(q - p, m) / denom;
    return p + glm::normalize(u) * t;
}
} // namespace

void Wall::OnCreate() {
    share = this;
    _bodies.clear();
    _isWall = false;
    SetActiveWall(false);
    RegisterOperation("Wall.OnToggle_Wall", std::function<void(int)>([this](int v) { OnToggle_Wall(v != 0); }));
}

void Wall::IsWall(bool v) {
    _isWall = v;
    SetActiveWall(v);
}

void Wall::SetActiveWall(bool active) {
    for (auto* list : {&_bodies, &_bodiesEditor})
        for (auto& r : *list)
            if (eng::SceneObject* o = r.get(); o && o->activeInHierarchy() != active) o->SetActive(active);
}

// The sign is ignored and each bound belongs to the smaller wall: 9.9 gives 6 players, 10 and -14
// give 5.
int Wall::PlayersForAngle(float angleDeg) {
    const float a = std::fabs(angleDeg);
    if (a < 10) return 6;
    if (a < 20) return 5;
    if (a < 30) return 4;
    if (a < 40) return 3;
    return 2;
}

void Wall::setWall(Vec3 ballPosition) {
    if (!_isWall) {
        SetActiveWall(false);
        return;
    }
    const Vec3 B = ballPosition;
    const float len = glm::length(B);
    // The goal's centre is the origin, so -B points at it. For B = (5, 0, -20) atan2 gives about
    // 104 degrees and the heading is about -14: five players, lined up on the right post.
    const Vec3 d = len > 0 ? -B / len : Vec3(0, 0, 1);
    // Heading from the ball to the goal's centre, degrees from +z, positive towards +x.
    const float angle = 90.0f + (-57.29578f) * std::atan2(d.z, d.x);
    const int n = PlayersForAngle(angle);

    // The last wall goes back to the pool first, so its players are hidden with the rest and can
    // be picked again.
    for (auto& r : _bodies) _bodiesEditor.push_back(r);
    _bodies.clear();
    for (auto& r : _bodiesEditor)
        if (eng::SceneObject* o = r.get()) o->SetActive(false);

    for (int i = 0; i < n; ++i) {
        if (_bodiesEditor.empty()) {
            eng::Logf("Wall: only {} of {} players in the pool", i, n);
            break;
        }
        const int pick = eng::Random::Current().Range(0, static_cast<int>(_bodiesEditor.size()));
        _bodies.push_back(_bodiesEditor[pick]);
        // Taking the pick out of the pool keeps the same player from being chosen twice.
        _bodiesEditor.erase(_bodiesEditor.begin() + pick);
    }

    // A positive heading means the ball is on the -x side, where the left post is the nearer one.
    const bool leftPost = angle > 0;
    eng::SceneObject* post = leftPost ? _poleLeft.get() : _poleRight.get();
    // The picked players stay hidden in _bodies, and the next call returns them to the pool.
    if (!post) {
        eng::Log("Wall: the near goal post is missing");
        return;
    }
    const float s = leftPost ? kPlayerStep : -kPlayerStep;
    const Vec3 toPost = post->transform().position() - B;
    const Vec3 u = glm::length(toPost) > 0 ? glm::normalize(toPost) : Vec3(0, 0, 1);
    Vec3 I = LinePlane(B, u, Vec3(0, 0, B.z + kWallAhead), Vec3(0, 0, 1));
    I.y = 0;
    // Starts one step outside the line to the post. For the left post with I.x = -4, five players
    // stand at -4.5, -4, -3.5, -3 and -2.5; for the right post s is negative and the row runs the
    // other way.
    float x = I.x - s;
    for (auto& r : _bodies) {
        eng::SceneObject* o = r.get();
        // A destroyed player is skipped before x advances, so it leaves no gap in the row.
        if (!o) continue;
        o->transform().SetPosition(Vec3(x, 0, I.z));
        x += s;
        o->SetActive(true);
    }
}

void Wall::setWallAlpha(bool isFront) {
    const float a = isFront ? 1.0f : kSeeThroughAlpha;
    for (auto& ref : _renderers) {
        eng::Renderer* r = ref.get();
        if (!r) continue;
        // Slots 0 to 2 are indexed below, so a shorter list is logged and left alone.
        if (r->sharedMaterials.size() < 3) {
            eng::Logf("Wall: renderer on '{}' has fewer than three materials", r->object().name());
            continue;
        }
        // The materials are the figure's own (its number decals and kit share them).
        auto& mats = r->sharedMaterials;
        if (mats[2]) mats[2]->SetShader(isFront ? "Diffuse" : "Transparent/Diffuse");
        for (int i = 0; i < 3; ++i) {
            if (!mats[i]) continue;
            eng::Vec4 c = mats[i]->color();
            c.w = a;
            mats[i]->SetColor(c);
        }
    }
}

void Wall::setWallUniform(Country country) {
    const std::string kit = "Uniform/UniformFootball_" + std::string(CountryName(country));
    for (auto& ref : _renderers) {
        eng::Renderer* r = ref.get();
        if (!r) continue;
        if (r->sharedMaterials.size() < 3) {
            eng::Logf("Wall: renderer on '{}' has fewer than three materials", r->object().name());
            continue;
        }
        auto& mats = r->sharedMaterials;
        if (mats[2]) mats[2]->SetMainTexture(eng::Texture::Load(kit));
        for (int i = 0; i < 2; ++i) {
            // The upper bound is exclusive, as in the pick in setWall, so the numbers run from 2
            // to 21. The draw is made even for an empty slot.
            const int number = eng::Random::Current().Range(2, 22);
            if (mats[i]) mats[i]->SetMainTexture(eng::Texture::Load("Numbers/number" + std::to_string(number)));
        }
    }
}
