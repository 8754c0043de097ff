#include "engine/render/CrowdRenderer.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/RenderRegistry.h"
#include <algorithm>
#include <cmath>

namespace eng {

void CrowdRenderer::Changed() {
    static uint64_t builds = 1; // unique across crowds: a back end that drew another one sees the change
    version_ = ++builds;
    boundsMin_ = Vec3(1e30f);
    boundsMax_ = Vec3(-1e30f);
    // Half the card's width and its height, raised by the most any motion lifts it.
    const float reach = 0.5f * cardSize.x + sway;
    const float rise = cardSize.y + bobHeight + std::max(waveHeight, 0.f) + std::max(jumpHeight, 0.f);
    auto around = [&](const CrowdMember& m) { return std::atan2(m.position.x - centre.x, m.position.z - centre.z); };
    std::stable_sort(members.begin(), members.end(), [&](const CrowdMember& a, const CrowdMember& b) { return around(a) < around(b); });
    wedges_.clear();
    const size_t n = members.size(), per = std::max<size_t>(1, (n + kWedges - 1) / kWedges);
    // Within a wedge the front rows first: seen from the pitch they are nearest, and the
    // rows behind them then lose their hidden pixels to the depth test before shading.
    auto reach2 = [&](const CrowdMember& m) { return glm::length(Vec2(m.position.x - centre.x, m.position.z - centre.z)); };
    for (size_t at = 0; at < n; at += per)
        std::stable_sort(members.begin() + std::ptrdiff_t(at), members.begin() + std::ptrdiff_t(std::min(n, at + per)),
                         [&](const CrowdMember& a, const CrowdMember& b) { return reach2(a) < reach2(b); });
    for (size_t i = 0; i < n; ++i) {
        const CrowdMember& m = members[i];
        if (i % per == 0) wedges_.push_back({uint32_t(i), 0, Vec3(1e30f), Vec3(-1e30f)});
        Wedge& w = wedges_.back();
        ++w.count;
        w.lo = glm::min(w.lo, m.position - Vec3(reach, 0, reach));
        w.hi = glm::max(w.hi, m.position + Vec3(reach, rise, reach));
        boundsMin_ = glm::min(boundsMin_, w.lo);
        boundsMax_ = glm::max(boundsMax_, w.hi);
    }
    if (members.empty()) boundsMin_ = boundsMax_ = Vec3(0);
}

void CrowdRenderer::Cheer() { cheerAge_ = 0; }

float CrowdRenderer::waveAngle() const {
    const float period = std::max(wavePeriod, 1e-3f);
    return std::fmod(clock_, period) * waveSpeed;
}

bool CrowdRenderer::waveRunning() const { return waveAngle() < 6.2831853f + 2 * waveWidth; }

void CrowdRenderer::Advance(float dt, bool viewMoved) {
    dt = std::max(dt, 0.f);
    const bool cheer = cheering();
    if (viewMoved || cheer) clock_ += dt;
    if (cheerAge_ >= 0) {
        cheerAge_ += dt;
        if (cheerAge_ >= cheerSeconds) cheerAge_ = -1;
    }
}

void CrowdRenderer::OnAfterFrame() {
    uint64_t h = kHashSeed;
    for (const auto& ref : RenderRegistry::Of(world()).cameras()) { // in the order enabled: no list made
        const Camera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        MixValue(h, c->projectionMatrix() * c->viewMatrix());
    }
    const bool moved = h != viewHash_;
    viewHash_ = h;
    Advance(Time::deltaTime(), moved);
}

} // namespace eng
