#include "scenes/KeeperSetup.h"
#include "scenes/FigureLook.h"
#include "scenes/WallLook.h"
#include "engine/animation/AnimationSet.h"
#include "engine/animation/AnimationCache.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Build.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widget.h"
#include "match/GKDebug.h"
#include "scenes/MatchTools.h"
#include "scenes/Outfit.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperCatch.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperGloves.h"
#include "match/GoalKeeperGrounding.h"
#include "match/GoalKeeperCollider.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/GoalKeeperRootMotion.h"
#include "match/Wall.h"
#include <fmt/format.h>

using eng::SceneObject;
using eng::Vec3;
using namespace eng::anim;

namespace {

// ---- scene values ----
constexpr Vec3 kKeeperStart{0, 0, -0.5f};
constexpr Vec3 kClonePlace{0, 0, 60};       // out of sight behind the stands; never drawn
constexpr int kWallPool = 6;
// Red: apart from the footballer's shirts (yellow, white, sky blue) and the wall's white.
constexpr Country kKeeperKit = Country::Korea;
constexpr Country kWallKit = Country::Germany;
constexpr float kWallBlob = 0.95f; // m across, the soft shadow under each wall player
// The keeper's look eases out of a pose a dive or a reset interrupts, and its hands
// reach for the ball and let go over several frames.
constexpr float kKeeperPlayBlend = 0.3f;   // s
constexpr float kKeeperIKWeightRate = 6;   // hand weight per second
// A dive that starts on time eases in over a third of that; one that starts part-way in,
// over more the later it starts (the whole blend from 0.3 of the dive on).
constexpr float kDiveBlendShare = 0.33f;
constexpr float kDiveBlendLateShare = 2.2f;
// Normalised time of the dive at which the sideways slide is complete (the dive clips
// reach full stretch there).
constexpr float kSlideDoneAt = 0.64f;

// A body part drawn and collided along a bone: `length` m down the bone's -y from its joint.
// A sphere sits `length` m down the bone (the gloves: on the palm, beyond the wrist).
struct Part { const char* bone; float radius; float length; bool sphere; };
const Part kParts[] = {
    {"hips", 0.16f, 0.2f, false},      {"spine", 0.16f, 0.25f, false},   {"chest", 0.18f, 0.2f, false},
    {"head", 0.11f, 0, true},          {"upperarm_l", 0.055f, 0.29f, false}, {"forearm_l", 0.05f, 0.27f, false},
    {"hand_l", 0.11f, 0.07f, true},        {"upperarm_r", 0.055f, 0.29f, false}, {"forearm_r", 0.05f, 0.27f, false},
    {"hand_r", 0.11f, 0.07f, true},        {"thigh_l", 0.08f, 0.44f, false}, {"shin_l", 0.06f, 0.42f, false},
    {"thigh_r", 0.08f, 0.44f, false},  {"shin_r", 0.06f, 0.42f, false},
};

SceneObject* FindBone(SceneObject& figure, const std::string& name) {
    eng::Transform* t = figure.transform().FindBelow(name);
    return t ? &t->object() : nullptr;
}

// The torso bones grow upwards from their joint, the limbs hang down.
bool GrowsUp(const char* bone) {
    const std::string b = bone;
    return b == "hips" || b == "spine" || b == "chest" || b == "head";
}

eng::anim::Animator* MakeFigure(eng::World& w, SceneObject& figure, const AnimationSet* set,
                                const std::string& controller) {
    if (set) BuildRig(w, figure, *set);
    auto* animator = figure.AddComponent<Animator>();
    animator->BindSkeleton(figure.transform());
    if (set) {
        ApplyLimbs(animator->skeleton(), *set);
        animator->SetController(set->controller(controller));
    }
    return animator;
}

void DressKeeper(eng::World& w, SceneObject& keeper, GoalKeeper& gk) {
    auto meshFor = [](const Part& p) {
        return p.sphere ? eng::Mesh::Sphere(p.radius) : eng::Mesh::Capsule(p.radius, p.length + 2 * p.radius);
    };
    for (const Part& p : kParts) {
        SceneObject* bone = FindBone(keeper, p.bone);
        if (!bone) continue;
        SceneObject* part = w.CreateObject(std::string(p.bone) + "_body", bone);
        const float half = p.sphere ? p.length : p.length / 2;
        part->transform().SetLocalPosition({0, GrowsUp(p.bone) ? half : -half, 0});
        part->SetTag("Player");
        auto* mr = part->AddComponent<eng::MeshRenderer>();
        mr->mesh = meshFor(p);
        mr->SetSharedMaterial(gk._matGK);
        auto* body = part->AddComponent<eng::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        if (p.sphere) {
            part->AddComponent<eng::SphereCollider>()->radius = p.radius;
        } else {
            auto* c = part->AddComponent<eng::CapsuleCollider>();
            c->radius = p.radius;
            c->height = p.length + 2 * p.radius;
        }
        part->AddComponent<GoalKeeperCollider>()->_goalKeeper = &gk;
    }
}

ArmSystem Arm(SceneObject& figure, const char* side) {
    ArmSystem a;
    a.bone1 = FindBone(figure, fmt::format("upperarm_{}", side));
    a.bone2 = FindBone(figure, fmt::format("forearm_{}", side));
    a.bone3 = FindBone(figure, fmt::format("hand_{}", side));
    return a;
}

SceneObject* MakeWallPlayer(eng::World& w, SceneObject* parent, int i, Wall& wall, const AnimationSet* players) {
    SceneObject* fig = w.CreateObject(fmt::format("WallPlayer{}", i), parent);
    fig->SetTag("Wall");
    auto* cap = fig->AddComponent<eng::CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 1.8f;
    cap->center = {0, 0.9f, 0};
    // The figure's three materials: two shirt numbers (decals with alpha) and the kit.
    auto number1 = std::make_shared<eng::Material>("Transparent/Diffuse", "number1");
    auto number2 = std::make_shared<eng::Material>("Transparent/Diffuse", "number2");
    auto kit = std::make_shared<eng::Material>("Diffuse", "kit");
    auto* holder = fig->AddComponent<eng::Renderer>();
    holder->sharedMaterials = {number1, number2, kit};
    wall._renderers.emplace_back(holder);

    // A player in the wall's stance, facing the kicker, in the kit (shirt, shorts and
    // socks, which the back view turns see-through), each with his own face and hair.
    if (players) {
        BuildRig(w, *fig, *players);
        auto* animator = fig->AddComponent<Animator>();
        animator->BindSkeleton(fig->transform());
        animator->SetController(players->controller("WallPlayer"));
    }
    FigureLook look = ShopPlayerLook(i + 1);
    look.boots = nullptr;
    look.faceMarks = false; // nine metres away: too small to see
    look.shirt = look.shorts = look.socks = kit;
    look.seeThroughKit = true;
    look.numberFront = number1; // seen by the kicker
    look.numberBack = number2;
    DressFigure(w, *fig, look);
    NoFlatShadows(*fig);
    AddBlobShadow(w, *fig, kWallBlob);
    return fig;
}

void MakeGKDebugPanel(eng::World& w, SceneObject* canvas, GKDebug& dbg) {
    // The tuning panel stays hidden in play; its sliders are bound to the handlers, so
    // the start-up values of the panel apply at the end of the first frame.
    SceneObject* panel = w.CreateObject("GKDebugPanel", canvas);
    // Under the other tuning panels, beside the tools on the left edge.
    panel->AddComponent<eng::ui::Widget>()->SetBox({0.5f, 1}, {125, -1120}, {820, 320});
    auto slider = [&](const char* name, float y) {
        SceneObject* o = w.CreateObject(name, panel);
        o->AddComponent<eng::ui::Widget>()->SetBox({0.5f, 0.5f}, {0, y}, {600, 60});
        return o->AddComponent<eng::ui::Slider>();
    };
    auto label = [&](const char* name, float y) {
        SceneObject* o = w.CreateObject(name, panel);
        o->AddComponent<eng::ui::Widget>()->SetBox({0.5f, 0.5f}, {0, y}, {600, 60});
        return o->AddComponent<eng::ui::Text>();
    };
    dbg._sliderPredictFactor = slider("SliderPredictFactor", 200);
    dbg._labelPredictFactor = label("LabelPredictFactor", 260);
    dbg._sliderLevelGK = slider("SliderLevelGK", 0);
    dbg._labelLevelGK = label("LabelLevelGK", 60);
    // The sliders start where the keeper's defaults are (prediction factor 2, level 0).
    dbg._sliderPredictFactor->SetValue((2.0f - 1.0f) / 19.0f, false);
    dbg._sliderLevelGK->SetValue(0, false);
    dbg._sliderPredictFactor->onValueChanged.Add(&dbg, &GKDebug::onValueChange_PredictFactor);
    dbg._sliderLevelGK->onValueChanged.Add(&dbg, &GKDebug::onValueChanged_LevelGK);
    panel->SetActive(false);
}

} // namespace

KeeperAndWall BuildKeeperAndWall(eng::World& world, SceneObject* poleLeft, SceneObject* poleRight,
                                 SceneObject* canvas) {
    AnimationSystem::Ensure(world);
    KeeperAndWall out;
    std::string error;
    // Parsed once per process and shared read-only by every world (the simulator runs many).
    const std::shared_ptr<const AnimationSet> set = SharedAnimationResource("Keeper/keeper", &error);
    if (!set) eng::Logf("Keeper animations not loaded: {}", error);
    const AnimationSet* data = set.get();

    // ---- the keeper ----
    SceneObject* keeper = world.CreateObject("GoalKeeper");
    keeper->transform().SetPosition(kKeeperStart);
    Animator* animator = MakeFigure(world, *keeper, data, "GK_Level0");
    animator->playBlend = kKeeperPlayBlend;
    animator->ikWeightRate = kKeeperIKWeightRate;
    out.keeper = keeper->AddComponent<GoalKeeper>();
    out.keeper->_matGK = std::make_shared<eng::Material>("Diffuse", "GoalKeeperKit");
    out.keeper->_diveBlendShare = kDiveBlendShare;
    out.keeper->_diveBlendLateShare = kDiveBlendLateShare;
    // The hands go for the ball from early in the dive, wherever the ball still is.
    out.keeper->freeHitWeight = Curve({{0, 0, 0, 0}, {0.15f, 1, 0, 0}, {1, 1, 0, 0}});
    out.keeper->distanceWeight = Curve({{0, 1, 0, 0}, {14, 1, 0, 0}, {30, 0, 0, 0}});
    out.keeper->armLeft = Arm(*keeper, "l");
    out.keeper->armRight = Arm(*keeper, "r");
    out.fly = keeper->AddComponent<GoalKeeperHorizontalFly>();
    // The slide is done when the dive reaches full stretch; the body drifts on from there.
    out.fly->_curve = Curve({{0, 0, 0, 0}, {kSlideDoneAt, 1, 0, 0}, {1, 1, 0, 0}});
    out.rootMotion = keeper->AddComponent<GoalKeeperRootMotion>();
    DressKeeper(world, *keeper, *out.keeper);
    // Drawn where he came down after a dive, and never into the grass (before the look's
    // parts that follow the bones after each frame: the soft shadow, the held ball).
    keeper->AddComponent<GoalKeeperGrounding>()->_hips = FindBone(*keeper, "hips");
    out.keeper->setUniform(kKeeperKit);
    DressKeeperLook(world, *keeper, *out.keeper);
    // His own gloves, or the editor's pair while the player keeps goal.
    auto* gloves = keeper->AddComponent<GoalKeeperGloves>();
    for (const char* hand : {"hand_l", "hand_r"})
        if (eng::Transform* g = keeper->transform().FindBelow(hand) ? keeper->transform().FindBelow(hand)->FindBelow("Glove") : nullptr)
            if (auto* r = g->object().GetComponent<eng::MeshRenderer>()) {
                gloves->_gloves.emplace_back(r);
                gloves->_own = r->sharedMaterial();
            }
    gloves->_players = Outfit::Current().gloves;
    // The save as it is drawn: a ball in his hands when he gathers one, a glove's flick on a parry.
    auto* saves = keeper->AddComponent<GoalKeeperCatch>();
    SceneObject* held = world.CreateObject("HeldBall", keeper);
    held->AddComponent<eng::MeshRenderer>()->castShadows = false; // the keeper's soft shadow covers it
    saves->_heldBall = held;
    saves->_chest = FindBone(*keeper, "chest");
    saves->_handLeft = FindBone(*keeper, "hand_l");
    saves->_handRight = FindBone(*keeper, "hand_r");

    // ---- the measuring clone: same rig, no renderers, no colliders ----
    SceneObject* cloneObj = world.CreateObject("GoalKeeperClone");
    cloneObj->transform().SetPosition(kClonePlace);
    MakeFigure(world, *cloneObj, data, "GKClone_Level0");
    out.clone = cloneObj->AddComponent<GoalKeeperClone>();
    // The reach is measured to the wrists, where the hand IK aims: the slide then brings the
    // hand onto the ball's line, and the glove beyond the wrist covers it.
    out.clone->_pointLeft = FindBone(*cloneObj, "hand_l");
    out.clone->_pointRight = FindBone(*cloneObj, "hand_r");

    // ---- levels ----
    SceneObject* levelObj = world.CreateObject("GoalKeeperLevel");
    out.level = levelObj->AddComponent<GoalKeeperLevel>();
    out.level->_animator = animator;
    for (int i = 0; i < GoalKeeperLevel::kLevelCount; ++i) {
        out.level->_animatorControllers.push_back(data ? data->controller(fmt::format("GK_Level{}", i)) : nullptr);
        out.level->_animatorControllerClones.push_back(data ? data->controller(fmt::format("GKClone_Level{}", i)) : nullptr);
    }

    // ---- tuning panel ----
    if (!canvas) canvas = eng::ui::MakeCanvas(world, "GKDebugCanvas", {1080, 1920}, 5);
    SceneObject* dbgObj = world.CreateObject("GKDebug", canvas);
    out.gkDebug = dbgObj->AddComponent<GKDebug>();
    MakeGKDebugPanel(world, DevToolsRoot(canvas), *out.gkDebug);

    // ---- the wall ----
    SceneObject* wallObj = world.CreateObject("Wall");
    out.wall = wallObj->AddComponent<Wall>();
    out.wall->_poleLeft = poleLeft;
    out.wall->_poleRight = poleRight;
    const std::shared_ptr<const AnimationSet> players = SharedAnimationResource("Players/players", &error);
    if (!players) eng::Logf("Player animations not loaded: {}", error);
    for (int i = 0; i < kWallPool; ++i)
        out.wall->_bodiesEditor.emplace_back(MakeWallPlayer(world, wallObj, i, *out.wall, players.get()));
    out.wall->setWallUniform(kWallKit);
    NumberTheWall(*out.wall); // one number per player, none twice (scenes/WallLook.cpp)
    AddWallJumps(*out.wall);
    out.wall->SetActiveWall(false); // the pool starts hidden
    return out;
}
