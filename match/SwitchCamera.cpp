/*
 * Swaps the active camera and, in the same call, sets the opacity of the keeper, net and wall to
 * suit the view.
 */
#include "match/SwitchCamera.h"
#include "engine/core/SceneObject.h"
#include "match/KeeperCalls.h"

namespace {
constexpr float kSeeThroughAlpha = 0.4f;
void SetAlpha(const std::shared_ptr<eng::Material>& m, float a) {
    if (!m) return;
    eng::Vec4 c = m->color();
    c.w = a;
    m->SetColor(c);
}
} // namespace

void SwitchCamera::OnCreate() { share = this; }

void SwitchCamera::SetIsFront(bool v) {
    _isFront = v;
    if (_cameraFront) _cameraFront->SetActive(v);
    if (_cameraBack) _cameraBack->SetActive(!v);
    float a = 1;
    if (v) {
        // Of the four materials held here this one alone changes shader; the loop below sets alpha
        // on all four, skipping unset ones.
        if (_matGK3) _matGK3->SetShader("Diffuse");
    } else {
        if (_matGK3) _matGK3->SetShader("Transparent/Diffuse");
        a = kSeeThroughAlpha;
    }
    for (auto* m : {&_matGK1, &_matGK2, &_matGK3, &_matNetGoal}) SetAlpha(*m, a);
    keepercalls::SetWallAlpha(v);
}
