/*
 * Burst() builds one child object with a Widget and an Image per piece and keeps its motion in
 * pieces_. OnFrame() advances that motion, copies it into the widget's offsets and the image's
 * alpha, and destroys the children once age_ reaches life.
 */
#include "engine/ui/Confetti.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include <algorithm>
#include <cmath>

namespace eng::ui {

float Confetti::Random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(seed_ >> 8) / float(1u << 24);
}

void Confetti::Burst() {
    for (Piece& p : pieces_)
        if (SceneObject* o = p.object.get()) Destroy(o);
    pieces_.clear();
    age_ = 0;
    for (int i = 0; i < pieces; ++i) {
        SceneObject* o = world().CreateObject("Confetti", &object());
        auto* w = o->AddComponent<Widget>();
        const Vec2 at{(Random() - 0.5f) * 200, 0};
        const float long_ = size * (0.7f + 0.6f * Random());
        w->SetBox({0.5f, 0.3f}, at, Random() < 0.5f ? Vec2{long_, long_ * 0.45f} : Vec2{long_ * 0.45f, long_});
        auto* img = o->AddComponent<Image>();
        img->color = colors.empty() ? Vec4(1) : colors[size_t(Random() * float(colors.size())) % colors.size()];
        img->raycastTarget = false;
        // 0.35 to 2.79 radians, about 20 to 160 degrees, so the sine is positive and each piece
        // starts upwards.
        const float angle = 0.35f + 2.44f * Random(); // mostly upwards, fanning out
        const float speed = 900 + 900 * Random();
        pieces_.push_back({Ref<SceneObject>(o), at, Vec2{std::cos(angle), std::sin(angle)} * speed, Random()});
    }
}

void Confetti::OnFrame() {
    if (pieces_.empty()) return;
    // A long stall advances the burst by 0.1 s at most.
    const float dt = std::min(Time::unscaledDeltaTime(), 0.1f);
    age_ += dt;
    // Opaque until the last 35% of life: with life 1.8, alpha starts falling at 1.17 s.
    const float fade = std::clamp((life - age_) / (life * 0.35f), 0.f, 1.f);
    for (Piece& p : pieces_) {
        p.velocity.y -= 1800 * dt; // reference pixels per second squared
        // Drag leaves 35% of the speed after a second, whatever the frame rate.
        p.velocity *= std::pow(0.35f, dt);
        p.at += p.velocity * dt;
        p.at.x += std::sin((age_ + p.spin) * 9) * 40 * dt;
        SceneObject* o = p.object.get();
        if (!o) continue;
        if (auto* w = o->GetComponent<Widget>()) {
            const Vec2 half = (w->offsetMax - w->offsetMin) * 0.5f;
            w->offsetMin = p.at - half;
            w->offsetMax = p.at + half;
        }
        if (auto* img = o->GetComponent<Image>()) img->color.w = fade;
    }
    if (age_ >= life) {
        for (Piece& p : pieces_)
            if (SceneObject* o = p.object.get()) Destroy(o);
        pieces_.clear();
    }
}

} // namespace eng::ui
