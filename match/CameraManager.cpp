/*
 * Places the cameras on the line from the ball through the world origin, which stands for the
 * goal's centre, and runs two tweened flights of the main camera: one at the kick, one as an
 * intro. A kick sets _isCameraMoving, and only reset clears it, so each turn needs a reset before
 * the next kick can fly the camera.
 */
#include "match/CameraManager.h"
#include "engine/core/Assert.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "match/Shoot.h"
#include "match/SmoothLookAt.h"
#include <cmath>

using eng::Vec3;

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kMainPitch = 6;          // degrees down
constexpr float kBackDistance = 10;      // m beyond the goal's centre
constexpr float kFlightTime = 2;         // s of the kick flight
constexpr float kIntroTime = 6;          // s of the opening flight
} // namespace

void CameraManager::OnCreate() {
    share = this;
    if (_cameraMain) _cameraMainComponent = _cameraMain->GetComponent<eng::Camera>();
    // The kick flight names this handler by string as its oncomplete, so the two spellings must
    // match.
    eng::Tween::Bind(this, "cameraFinishMoving", std::function<void()>([this] { cameraFinishMoving(); }));
}

void CameraManager::OnStart() {
    updateCameraFOV();
    Shoot::EventShoot.Add(this, &CameraManager::eventShoot);
}

void CameraManager::OnDestroy() { Shoot::EventShoot.Remove(this, &CameraManager::eventShoot); }

void CameraManager::updateCameraFOV() {
    float f;
    // A square screen counts as landscape.
    if (eng::Screen::height() > eng::Screen::width()) {
        isPortrait = true;
        f = float(_FOVportrait);
    } else {
        isPortrait = false;
        f = float(_FOVlandscape);
    }
    for (auto& c : _camerasMain) {
        if (!c || c->orthographic) continue;
        c->fieldOfView = f;
        _currentFOV = f;
    }
}

void CameraManager::reset() {
    // Stopped before the camera is placed again, or an unfinished flight would go on moving it.
    eng::Tween::Stop(_tweenCamera);
    _tweenCamera = 0;
    if (_cameraMain)
        if (auto* look = _cameraMain->GetComponent<SmoothLookAt>()) look->target.reset();
    _isCameraMoving = false;
    updateCameraFOV();
    StartRoutine(resetPosition());
    EventReset();
}

eng::Routine CameraManager::resetPosition() {
    Shoot* s = Shoot::share;
    if (s && s->_ball && _cameraMain) {
        const Vec3 b = s->_ball->position();
        const Vec3 len = -b;
        // A ball exactly on the origin has no direction to normalize, so straight along z is used.
        const Vec3 d = glm::length(len) > 0 ? glm::normalize(len) : Vec3(0, 0, 1);
        // Yaw measured from +z; the ball's height does not affect it. A ball at x -10, z -10 gives
        // 45 degrees, and with D = -5 the camera stands at about x -13.5, z -13.5, farther from
        // the goal than the ball.
        const float a = std::atan2(d.x, d.z);
        const float deg = a * kRadToDeg;
        const float r = deg * kDegToRad;
        const float D = cameraMainDistanceToBall;
        eng::Transform& main = _cameraMain->transform();
        main.SetPosition(Vec3(b.x + D * std::sin(r), cameraMainY, b.z + D * std::cos(r)));
        main.SetEulerAngles(Vec3(kMainPitch, deg, 0));
        if (_cameraBack) {
            eng::Transform& back = _cameraBack->transform();
            // Measured from the origin, not the ball: for a ball at x 0, z -20 this is x 0, z 10,
            // looking back at the ball.
            back.SetPosition(Vec3(kBackDistance * std::sin(r), yBackCamera, kBackDistance * std::cos(r)));
            back.LookAt(b, eng::kUp);
        }
    }
    co_return;
}

void CameraManager::MoveCameraWhenShoot() {
    // A further shoot event before the next reset must not start a second flight.
    if (_isCameraMoving) return;
    _isCameraMoving = true;
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s && _cameraMain, "the match scene has its kick and gives the cameras their main camera")) return;
    if (auto* look = _cameraMain->GetComponent<SmoothLookAt>()) look->target = &s->object();
    const Vec3 p = s->_ball ? s->_ball->position() : s->transform().position();
    // Scaling towards the origin brings the camera nearer the goal: a ball at z -20 ends the
    // flight at z -16, height 5.
    const Vec3 end(p.x * testXZ, testY, p.z * testXZ);
    _tweenCamera = eng::Tween::PropertyTo(_cameraMain.get(), eng::TweenArgs()
        ("position", end)("time", kFlightTime)("easetype", eng::EaseType::Linear)
        ("looptype", eng::LoopType::None)("oncomplete", "cameraFinishMoving")("oncompletetarget", &object()));
    _currentFOV = float(_FOVportrait);
}

void CameraManager::turnOn() {
    if (_cameraMain) _cameraMain->SetActive(true);
    if (_cameraBack) _cameraBack->SetActive(false);
}

void CameraManager::turnOff() {
    if (_cameraMain) _cameraMain->SetActive(false);
    if (_cameraBack) _cameraBack->SetActive(false);
}

void CameraManager::introMovement(std::function<void()> callback, eng::SceneObject* target) {
    EventBeginIntroMovement();
    if (!FK_ASSERT(_cameraMain && target, "the intro flies the cameras' main camera to a target")) return;
    const Vec3 t = target->transform().position();
    // The middle point lies halfway between start and target in x and z, raised to height 6: for a
    // target at x 4, z -20 it is (2, 6, -40).
    std::vector<Vec3> path{Vec3(0, 1.5f, -60), Vec3(t.x / 2, 6, (t.z - 60) / 2), t};
    eng::Transform& main = _cameraMain->transform();
    // Cleared so that the turn to the target's angles starts from a known heading.
    main.SetLocalRotation(eng::Quat(1, 0, 0, 0));
    main.SetPosition(path[0]);
    // The completion runs only while this manager exists (the tween dies with the camera).
    eng::Ref<CameraManager> self(this);
    // The callback runs before the end event is raised, so listeners find its work already done.
    std::function<void()> done = [self, callback] {
        if (!self) return;
        if (callback) callback();
        EventEndIntroMovement();
    };
    eng::Tween::PropertyTo(_cameraMain.get(), eng::TweenArgs()
        ("path", path)("rotation", target->transform().eulerAngles())("time", kIntroTime)
        ("easetype", eng::EaseType::EaseInOutQuad)("looptype", eng::LoopType::None)("oncomplete", done));
}
