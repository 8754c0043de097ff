#include "match/BlobShadow.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include <algorithm>

namespace {
// Over this rise of the hips above the stance the shadow goes from full to its least.
constexpr float kFadeRise = 1.0f;
constexpr float kLeast = 0.45f; // of its size and darkness
} // namespace

float BlobShadow::Fade(float hipsHeight) const {
    const float rise = std::clamp((hipsHeight - standHeight) / kFadeRise, 0.0f, 1.0f);
    return 1 - (1 - kLeast) * rise;
}

void BlobShadow::Place() {
    eng::SceneObject* hips = _hips.get();
    if (!FK_ASSERT(hips, "the blob shadow is made on a figure and given its hips")) return;
    const eng::Vec3 at = hips->transform().position();
    const float f = Fade(at.y);
    transform().SetPosition({at.x, ground, at.z});
    transform().SetLocalScale(eng::Vec3(size * f, 1, size * f));
    if (auto* r = object().GetComponent<eng::MeshRenderer>()) {
        const auto& m = r->sharedMaterial();
        if (m && m->color().w != alpha * f) m->SetColor({0, 0, 0, alpha * f});
    }
}
