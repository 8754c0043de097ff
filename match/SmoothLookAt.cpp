#include "match/SmoothLookAt.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include <algorithm>

void SmoothLookAt::OnAfterFrame() {
    eng::SceneObject* t = target.get();
    if (!t) return; // nothing to follow (the cameras' reset lets go of it): the camera stays as it is
    eng::Transform& me = transform();
    const eng::Vec3 dir = t->transform().position() - me.position();
    if (glm::dot(dir, dir) <= 0) return;
    if (smooth) {
        const eng::Quat want = eng::LookRotation(dir, eng::kUp);
        const float f = std::clamp(eng::Time::deltaTime() * damping, 0.0f, 1.0f);
        me.SetRotation(glm::slerp(me.rotation(), want, f));
    } else {
        me.SetRotation(glm::rotation(eng::Vec3(0, 0, -1), glm::normalize(dir)));
    }
}
