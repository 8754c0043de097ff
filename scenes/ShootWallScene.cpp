// Scene "2.ShootWall": the match.  The pitch, a goal of real size with its net,
// the ball with the kick, goal detection, the turn controller, the cameras and
// slow motion.  All scene values (layout and tuning) are in the block below.
#include "engine/animation/Curve.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tween.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/BallTarget.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/GKDebug.h"
#include "scenes/ShootWallFlow.h"
#include "match/Pole.h"
#include "match/Shoot.h"
#include "match/ShootAI.h"
#include "scenes/MatchStage.h"
#include "scenes/MatchTools.h"
#include "match/SlowMotion.h"
#include "match/SmoothLookAt.h"
#include "match/SwitchCamera.h"
#include "scenes/KeeperSetup.h"
#include "scenes/ShootWallLook.h"

using namespace eng;

namespace {

// ---- scene values -----------------------------------------------------------
// Goal (metres): mouth 7.32 x 2.44 between the inner edges of the frame.
constexpr float kGoalHalfWidth = 3.66f;
constexpr float kGoalHeight = 2.44f;
constexpr float kFrameThickness = 0.12f;
constexpr float kNetDepth = 2.0f;          // back of the net behind the line
// Ball.
constexpr float kBallRadius = 0.11f;
constexpr float kBallMass = 0.43f;         // kg
constexpr float kBallDrag = 0.1f;          // share of speed lost per second in the air
constexpr float kBallAngularDrag = 0.5f;
constexpr float kBallBounce = 0.6f;
constexpr float kBallFriction = 0.5f;
constexpr float kBallRollingFriction = 0.01f;
constexpr float kPitchBounce = 0.5f;
constexpr float kPitchFriction = 0.6f;
constexpr float kFrameBounce = 0.6f;
constexpr float kNetBounce = 0.05f;
// Kick and turns.
constexpr float kBallControlLimit = 6.0f;  // steering ends 6 m before the goal line
constexpr int kInitialGKLevel = 3;
constexpr float kResetAfter = 1.5f;
// Computer kicks: bend strength, and the share of the widest bend (3.5 m) allowed
// towards the aimed side from 16.5 m (curve 0) to 32 m (curve 1) out.
constexpr float kAICurveLevel = 0.5f;
constexpr float kAINearBend = 0.2f;
// Cameras.
constexpr int kFOVportrait = 40, kFOVlandscape = 30;
// -----------------------------------------------------------------------------

std::shared_ptr<Material> MakeMaterial(const char* shader, const char* name, Vec4 color) {
    auto m = std::make_shared<Material>(shader, name);
    m->SetColor(color);
    return m;
}

MeshRenderer* AddMesh(SceneObject* o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->sharedMaterials = {std::move(mat)};
    return r;
}

SceneObject* MakeFramePart(World& w, const char* name, Vec3 pos, int axis, float length, Area pole,
                           const std::shared_ptr<Material>& mat) {
    SceneObject* o = w.CreateObject(name);
    // The frame stops the turn as any obstacle does: a ball meeting a post or the bar no
    // longer takes input, and its forward speed is no longer held against the frame.
    o->SetTag("Obstacle");
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = kFrameThickness / 2;
    c->height = length;
    c->direction = axis;
    c->material.bounciness = kFrameBounce;
    o->AddComponent<Pole>()->_myPole = pole;
    auto mesh = Mesh::Cylinder(kFrameThickness / 2, length);
    SceneObject* look = w.CreateObject(std::string(name) + "Mesh", o);
    if (axis == 0) look->transform().SetLocalEulerAngles({0, 0, 90});
    AddMesh(look, mesh, mat);
    return o;
}

// The net behind the line: two sides, the roof and the back, as one triangle mesh.
void MakeNet(World& w, const std::shared_ptr<Material>& mat) {
    SceneObject* net = w.CreateObject("Net");
    net->SetTag("Net");
    const float x = kGoalHalfWidth + kFrameThickness, y = kGoalHeight + kFrameThickness;
    const float z0 = kFrameThickness / 2, z1 = kNetDepth;
    std::vector<Vec3> v{{-x, 0, z0}, {-x, y, z0}, {-x, y, z1}, {-x, 0, z1},
                        {x, 0, z0},  {x, y, z0},  {x, y, z1},  {x, 0, z1}};
    std::vector<uint32_t> idx{0, 1, 2, 0, 2, 3,   // left side
                              4, 6, 5, 4, 7, 6,   // right side
                              1, 5, 6, 1, 6, 2,   // roof
                              3, 2, 6, 3, 6, 7};  // back
    auto* col = net->AddComponent<MeshCollider>();
    col->vertices = v;
    col->indices = idx;
    col->material.bounciness = kNetBounce;
    col->material.friction = 0.9f;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Net";
    mesh->positions = v;
    mesh->indices = idx;
    AddMesh(net, mesh, mat);
}

SceneObject* MakePoint(World& w, const char* name, Vec3 pos) {
    SceneObject* o = w.CreateObject(name);
    o->transform().SetPosition(pos);
    return o;
}

MeshRenderer* MakeHighlight(World& w, const char* name, Vec3 pos, Vec2 size) {
    SceneObject* o = w.CreateObject(name);
    o->transform().SetPosition(pos);
    auto mat = MakeMaterial("Particles/Alpha Blended", name, Vec4(1));
    mat->SetColor("_TintColor", Vec4(1, 0.85f, 0.2f, 0));
    auto* r = AddMesh(o, Mesh::Quad(size.x, size.y), mat);
    r->SetEnabled(false);
    return r;
}

} // namespace

MatchStage BuildMatchStage(World& w) {
    Screen::SetOrientation(Orientation::Portrait);
    Time::SetTimeScale(1);
    PhysicsSystem::Ensure(w);
    TweenSystem::Ensure(w);

    // Pitch: its top face is y = 0.
    SceneObject* pitch = w.CreateObject("Pitch");
    pitch->transform().SetPosition({0, -0.5f, -20});
    auto* ground = pitch->AddComponent<BoxCollider>();
    ground->size = {120, 1, 120};
    ground->material.bounciness = kPitchBounce;
    ground->material.friction = kPitchFriction;
    SceneObject* grass = w.CreateObject("Grass", pitch);
    grass->transform().SetLocalPosition({0, 0.5f, 0});
    AddMesh(grass, Mesh::Plane(120, 120), MakeMaterial("Diffuse", "Grass", {0.2f, 0.55f, 0.2f, 1}));

    // Goal frame, named as the kicker sees it.
    auto white = MakeMaterial("Diffuse", "GoalFrame", {1, 1, 1, 1});
    const float postX = kGoalHalfWidth + kFrameThickness / 2;
    const float frameTop = kGoalHeight + kFrameThickness;
    SceneObject* poleLeft = MakeFramePart(w, "PoleLeft", {-postX, frameTop / 2, 0}, 1, frameTop, Area::Left, white);
    SceneObject* poleRight = MakeFramePart(w, "PoleRight", {postX, frameTop / 2, 0}, 1, frameTop, Area::Right, white);
    MakeFramePart(w, "Crossbar", {0, kGoalHeight + kFrameThickness / 2, 0}, 0, 2 * postX + kFrameThickness,
                  Area::Top, white);
    auto netMat = MakeMaterial("Transparent/Diffuse", "NetGoal", {1, 1, 1, 0.6f});
    MakeNet(w, netMat);

    // Kick frame at the goal's centre, the ball under it.
    SceneObject* kickFrame = w.CreateObject("KickFrame");
    SceneObject* ball = w.CreateObject("Ball", kickFrame);
    ball->SetTag("Ball");
    ball->transform().SetPosition({0, 0.16f, -22});
    auto* body = ball->AddComponent<Rigidbody>();
    body->mass = kBallMass;
    body->drag = kBallDrag;
    body->angularDrag = kBallAngularDrag;
    body->continuous = true;
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->radius = kBallRadius;
    sphere->material.bounciness = kBallBounce;
    sphere->material.friction = kBallFriction;
    sphere->material.rollingFriction = kBallRollingFriction;
    AddMesh(ball, Mesh::Sphere(kBallRadius), MakeMaterial("Diffuse", "Ball", {1, 1, 1, 1}));
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->startWidth = 2 * kBallRadius;
    trail->sharedMaterial = MakeMaterial("Particles/Alpha Blended", "Trail", {1, 1, 1, 0.5f});

    SceneObject* shadow = w.CreateObject("BallShadow");
    AddMesh(shadow, Mesh::Plane(2.4f * kBallRadius, 2.4f * kBallRadius),
            MakeMaterial("Transparent/Diffuse", "BallShadow", {0, 0, 0, 0.5f}));

    // Ball-target marker and the goal plane (its up direction is the plane's normal, +z).
    SceneObject* target = w.CreateObject("BallTarget");
    SceneObject* targetPrev = w.CreateObject("BallTargetPrevious");
    SceneObject* endPoint = w.CreateObject("EndPoint");
    endPoint->transform().SetEulerAngles({90, 0, 0});

    auto* shoot = ball->AddComponent<ShootAI>();
    shoot->_ball = body;
    shoot->_ballShadow = shadow;
    shoot->_ballTarget = target;
    shoot->_effect = trail;
    shoot->_ballControlLimit = kBallControlLimit;
    shoot->_curveLevel = kAICurveLevel;
    shoot->_animationCurve = eng::anim::Curve::EaseInOut(0, kAINearBend, 1, 1);

    auto* bt = target->AddComponent<BallTarget>();
    bt->_ball = ball;
    bt->_ballTarget = target;
    bt->_ballTargetPrevious = targetPrev;
    bt->_endPoint = endPoint;

    // Goal detection: the five reference points, the icon and the highlight areas.
    SceneObject* gdObj = w.CreateObject("GoalDetermine");
    auto* gd = gdObj->AddComponent<GoalDetermine>();
    gd->_pointLeft = MakePoint(w, "PointLeft", {-kGoalHalfWidth, 0, 0});
    gd->_pointRight = MakePoint(w, "PointRight", {kGoalHalfWidth, 0, 0});
    gd->_pointUp = MakePoint(w, "PointUp", {0, kGoalHeight, 0});
    gd->_pointDown = MakePoint(w, "PointDown", {0, 0, kBallRadius}); // the whole ball over the line
    gd->_pointBack = MakePoint(w, "PointBack", {0, 0, kNetDepth});
    gd->_poleLeft = poleLeft;
    gd->_poleRight = poleRight;
    SceneObject* icon = w.CreateObject("GoalSuccessIcon");
    auto iconMat = MakeMaterial("Particles/Alpha Blended", "GoalIcon", {1, 1, 1, 1});
    iconMat->SetColor("_TintColor", {1, 1, 1, 0.5f});
    AddMesh(icon, Mesh::Quad(1, 1), iconMat);
    gd->_goalSuccessIcon = icon;
    const float hw = kGoalHalfWidth, h = kGoalHeight;
    gd->_effectTop = MakeHighlight(w, "EffectTop", {0, h - 0.3f, 0.05f}, {2 * hw, 0.6f});
    gd->_effectLeft = MakeHighlight(w, "EffectLeft", {-hw + 0.5f, h / 2, 0.05f}, {1, h});
    gd->_effectRight = MakeHighlight(w, "EffectRight", {hw - 0.5f, h / 2, 0.05f}, {1, h});
    gd->_effectCornerLeft = MakeHighlight(w, "EffectCornerLeft", {-hw + 0.5f, h - 0.5f, 0.05f}, {1, 1});
    gd->_effectCornerRight = MakeHighlight(w, "EffectCornerRight", {hw - 0.5f, h - 0.5f, 0.05f}, {1, 1});
    gd->_matCenter = MakeMaterial("Unlit/Texture", "GoalCenter", {1, 1, 1, 1});
    gd->_centerNormal = Texture::Named("Goal/center_normal");
    gd->_centerCritical = Texture::Named("Goal/center_critical");

    // Cameras.
    SceneObject* mainCam = w.CreateObject("Main Camera");
    mainCam->SetTag("MainCamera");
    auto* cam = mainCam->AddComponent<Camera>();
    cam->fieldOfView = float(kFOVportrait);
    mainCam->AddComponent<SmoothLookAt>();
    SceneObject* backCam = w.CreateObject("BackCamera");
    auto* back = backCam->AddComponent<Camera>();
    back->fieldOfView = float(kFOVportrait);
    backCam->SetActive(false);

    SceneObject* cmObj = w.CreateObject("CameraManager");
    auto* cm = cmObj->AddComponent<CameraManager>();
    cm->_cameraMain = mainCam;
    cm->_cameraBack = backCam;
    cm->_camerasMain = {cam, back};
    cm->_FOVportrait = kFOVportrait;
    cm->_FOVlandscape = kFOVlandscape;

    SceneObject* swObj = w.CreateObject("SwitchCamera");
    auto* sw = swObj->AddComponent<SwitchCamera>();
    sw->_cameraFront = mainCam;
    sw->_cameraBack = backCam;
    sw->_matNetGoal = netMat;

    w.CreateObject("SlowMotion")->AddComponent<SlowMotion>();

    SceneObject* turns = w.CreateObject("DemoShoot");
    auto* demoShoot = turns->AddComponent<DemoShoot>();
    demoShoot->initialGKLevel = kInitialGKLevel;
    auto* autoReset = turns->AddComponent<AutoResetAfterShootFinish>();
    autoReset->resetAfter = kResetAfter;

    // The keeper, its clone, levels and panel, and the wall (scenes/KeeperSetup.cpp);
    // the testers' tools share the keeper panel's canvas (scenes/MatchTools.cpp).
    SceneObject* toolsCanvas = MakeMatchToolsCanvas(w);
    const KeeperAndWall keeper = BuildKeeperAndWall(w, poleLeft, poleRight, toolsCanvas);
    // None of the keeper's materials is handed to the camera switch: seen from behind the
    // goal (the keeper mode, the duel's keeper turns) the keeper stays opaque, and only
    // the net and the wall turn see-through.
    AddMatchTools(w, toolsCanvas);

    AddShootWallLookAndSound(w);
    return {ball, shoot, poleLeft, poleRight, demoShoot, autoReset, toolsCanvas, keeper.gkDebug};
}

namespace {

void BuildShootWall(World& w) {
    const MatchStage stage = BuildMatchStage(w);
    // The in-match flow: level table, counters, panels, announcements (scenes/ShootWallFlow.cpp).
    AddMatchFlow(w, {stage.demoShoot, stage.gkDebug, stage.autoReset});
    AddMatchHints(w); // the level text and the first turn's swipe hint (scenes/ShootWallLook.cpp)
}

} // namespace

void RegisterShootWallScene(World& w) {
    w.scenes().Register({"2.ShootWall", BuildShootWall, {"MainMenu"}});
}
