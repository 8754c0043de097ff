/*
 * Builds a ring of dot images once, then rewrites their alpha each frame so that brightness
 * travels round it. A dot's index in dots_ is both its place on the ring and its lag behind the
 * lead.
 */
#include "engine/ui/Spinner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include <algorithm>
#include <cmath>

namespace eng::ui {

void Spinner::OnCreate() {
    auto* box = object().GetComponent<Widget>();
    const Vec2 size = box ? box->offsetMax - box->offsetMin : Vec2{160, 160};
    // A 160 box gives radius 60.8 and dots of 25.6, reaching 73.6 from the centre, inside the
    // half-size of 80.
    const float radius = std::min(size.x, size.y) * 0.38f, dot = std::min(size.x, size.y) * 0.16f;
    for (int i = 0; i < dots; ++i) {
        const float a = 1.5707963f - float(i) * 6.2831853f / float(dots); // clockwise from the top
        SceneObject* o = world().CreateObject("SpinnerDot", &object());
        o->AddComponent<Widget>()->SetBox({0.5f, 0.5f}, {std::cos(a) * radius, std::sin(a) * radius}, {dot, dot});
        auto* img = o->AddComponent<Image>();
        img->color = color;
        img->sprite = dotSprite;
        img->look = Look::Badge;
        img->raycastTarget = false;
        dots_.push_back(o);
    }
    // Sets the fade at once; until then every dot has the full colour.
    OnFrame();
}

void Spinner::OnFrame() {
    // The 0.1 s cap keeps a long frame from making the ring jump.
    phase_ = std::fmod(phase_ + double(std::min(Time::unscaledDeltaTime(), 0.1f)) * turnsPerSecond, 1.0);
    for (size_t i = 0; i < dots_.size(); ++i) {
        // The lead dot brightest, the tail fading behind it.
        const double behind = std::fmod(phase_ * double(dots_.size()) - double(i) + 2.0 * double(dots_.size()),
                                        double(dots_.size()));
        // With ten dots at phase 0, dot 3 is 7 behind: 0.2 + 0.8 * 0.09 = 0.272 of the alpha.
        if (auto* img = dots_[i]->GetComponent<Image>())
            img->color.w = color.w * float(0.2 + 0.8 * std::pow(1.0 - behind / double(dots_.size()), 2.0));
    }
}

} // namespace eng::ui
