/*
 * Builds the footballer who takes the kick: rig and animator first, then the clothes and shadow
 * that hang on its bones, and last the component that is given the ball. The look starts from the
 * saved shop player, and the current outfit is laid over it.
 */
#include "scenes/KickerLook.h"
#include "engine/animation/AnimationCache.h"
#include "engine/animation/AnimationSet.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "flow/PrefKeys.h"
#include "match/KickerFigure.h"
#include "scenes/FigureLook.h"
#include "scenes/Outfit.h"

using namespace eng;

namespace {
constexpr float kKickerBlob = 0.95f; // m across, the soft shadow under him
}

void AddKicker(World& w) {
    SceneObject* ball = w.FindIncludingInactive("Ball");
    // The ball must exist before this call, though it may be inactive.
    if (!ball) return;
    anim::AnimationSystem::Ensure(w);
    std::string error;
    const std::shared_ptr<const anim::AnimationSet> set = anim::SharedAnimationResource("Players/players", &error);
    // Checked before the object is created, so a failed load leaves no half-built figure.
    if (!set) {
        Logf("Player animations not loaded: {}", error);
        return;
    }
    SceneObject* kicker = w.CreateObject("Kicker");
    anim::BuildRig(w, *kicker, *set);
    auto* animator = kicker->AddComponent<anim::Animator>();
    animator->BindSkeleton(kicker->transform());
    animator->SetController(set->controller("Kicker"));

    const int player = Prefs::GetInt(PrefKeys::SelectedVehicle);
    FigureLook look = ShopPlayerLook(player);
    const Outfit& outfit = Outfit::Current();
    // An unset piece keeps the shop player's own: with only a shirt set, shorts, socks and boots
    // stay as they were.
    if (outfit.shirt) look.shirt = outfit.shirt;
    if (outfit.pants) look.shorts = outfit.pants;
    if (outfit.socks) look.socks = outfit.socks;
    if (outfit.shoes) look.boots = outfit.shoes;
    look.numberBack = NumberMaterial(ShopPlayerNumber(player));
    DressFigure(w, *kicker, look);
    NoFlatShadows(*kicker);
    AddBlobShadow(w, *kicker, kKickerBlob);

    auto* figure = kicker->AddComponent<KickerFigure>();
    figure->_ball = Ref<SceneObject>(ball);
}
