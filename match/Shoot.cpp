/*
 * Turns a swipe into a kick and governs the ball's motion until the turn ends. reset places the
 * ball, turns the kick frame and picks the forward speed; OnFrame feeds touches to mouseBegin and
 * mouseMove, which launch and then steer, and afterwards restores that speed. _isShoot marks a
 * launched ball, _isShooting a live turn and _canControlBall permitted steering; reset sets all
 * three anew, while goalEvent and certain contacts end the turn. calculateFactors must run before
 * swipes are read, because the launch threshold and steering gains depend on the screen size.
 */
#include "match/Shoot.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "match/CameraManager.h"
#include "match/FloatText.h"
#include "match/KeeperCalls.h"
#include <algorithm>
#include <cmath>

using eng::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kBallHeight = 0.16f;   // m, the ball's centre when placed
constexpr float kShadowHeight = 0.015f;
constexpr float kRayLength = 100.0f;   // m, the kick ray
constexpr float kTrailTime = 1.0f;     // s, trail point lifetime once shown
constexpr float kTrailDelay = 0.1f;    // s after a placement before the trail shows

const char* OrientationName(eng::Orientation o) {
    return o == eng::Orientation::Portrait ? "Portrait" : "Landscape";
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void Shoot::OnCreate() {
    share = this;
    _cachedTrans = &transform();
    _isShooting = true;
    _ballParent = _ball ? _ball->transform().parent() : transform().parent();
    _distanceMaxZ = 30;
    _distanceMinX = -15;
    _distanceMaxX = 15;
    RegisterOperation("Shoot.enableTouch", std::function<void()>([this] { enableTouch(); }));
    RegisterOperation("Shoot.disableTouch", std::function<void()>([this] { disableTouch(); }));
}

void Shoot::OnStart() {
    if (CameraManager* cm = CameraManager::share) _mainCam = cm->_cameraMainComponent;
    eng::Time::SetMaximumDeltaTime(0.2f);
    // An 8 ms step means 125 physics steps a second; a frame capped at 0.2 s spans 25 of them.
    eng::Time::SetFixedDeltaTime(0.008f);
    orientation = eng::Screen::orientation();
    calculateFactors();
    EventChangeBallLimit(_ballControlLimit);
    // A virtual call: in the AI shooter it reaches that class's override, which also clears its
    // steering flag.
    reset();
    if (CameraManager* cm = CameraManager::share) cm->reset();
    keepercalls::ResetKeeper();
    GoalDetermine::EventFinishShoot.Add(this, &Shoot::goalEvent);
}

// The event is static and outlives this component, so the subscription made in OnStart has to be
// undone here.
void Shoot::OnDestroy() { GoalDetermine::EventFinishShoot.Remove(this, &Shoot::goalEvent); }

// Ends the turn whatever the result; OnFrame then leaves the ball alone until reset sets both
// flags again.
void Shoot::goalEvent(bool, Area) {
    _isShooting = false;
    _canControlBall = false;
}

void Shoot::calculateFactors() {
    screenHeight = float(eng::Screen::height());
    screenWidth = float(eng::Screen::width());
    // Dividing by the screen size makes the gains independent of resolution: at a height of 960
    // pixels factorUp is 16.32 / 960 = 0.017 per pixel, so a swipe over the full height gives
    // 16.32 on any screen.
    factorLeftRight = factorLeftRightConstant / screenWidth;
    factorUp = factorUpConstant / screenHeight;
    factorDown = factorDownConstant / screenHeight;
    minDistance = screenHeight * 100 / 960;
    eng::Logf("Orientation : {}\t Screen height = {}\t Screen width = {}\t factorUp = {}\t factorDown = {}"
              "\t factorLeftRight = {}\t minDistance = {}",
              OrientationName(orientation), FloatText(screenHeight), FloatText(screenWidth), FloatText(factorUp),
              FloatText(factorDown), FloatText(factorLeftRight), FloatText(minDistance));
}

void Shoot::OnAfterFrame() {
    // calculateFactors stores the new height, so the block runs once per change and not on every
    // frame.
    if (float(eng::Screen::height()) != screenHeight) {
        orientation = eng::Screen::orientation();
        calculateFactors();
        if (CameraManager* cm = CameraManager::share) cm->reset();
    }
}

void Shoot::enableTouch() { _enableTouch = true; }

void Shoot::disableTouch() { StartRoutine(DisableTouchAtEndOfFrame()); }

eng::Routine Shoot::DisableTouchAtEndOfFrame() {
    co_await eng::EndOfFrame();
    _enableTouch = false;
}

void Shoot::enableEffect() {
    if (_effect) _effect->SetTime(kTrailTime);
}

void Shoot::reset() {
    auto& rng = eng::Random::Current();
    const float rx = rng.Range(_distanceMinX, _distanceMaxX);
    const float rz = rng.Range(_distanceMinZ, _distanceMaxZ);
    // Negated because play takes place at negative z: a range of 10 to 30 puts the ball between
    // -30 and -10, facing the goal at the origin.
    reset(-rx, -rz);
}

void Shoot::reset(float x, float z) {
    eng::Logf("<color=#c3ff55>Reset Ball Pos, x = {}, z = {}</color>", FloatText(x), FloatText(z));

    // With no lifetime the trail cannot draw the jump to the new spot as a streak; enableEffect
    // restores it shortly afterwards.
    if (_effect) _effect->SetTime(0);
    Invoke("enableEffect", kTrailDelay, [this] { enableEffect(); });

    _ballPostitionX = x;
    EventChangeBallX(x);
    _ballPostitionZ = z;
    EventChangeBallZ(z);

    _isShoot = false;
    _isShooting = true;
    _canControlBall = true;

    _ball->SetVelocity(Vec3(0));
    _ball->SetAngularVelocity(Vec3(0));
    _ball->transform().SetLocalRotation(eng::Quat(1, 0, 0, 0));

    // Turn the kick frame so its local +z points from the ball to the goal's centre.
    if (_ballParent) {
        Vec3 toGoal(-x, -0.0f, -z);
        const float len = glm::length(toGoal);
        toGoal = len > 0 ? toGoal / len : Vec3(0, 0, 1);
        // Converts the direction to a yaw measured from +z. A ball at (0, -20) gives 90 degrees
        // here and a yaw of 0; one at (10, -10) gives 135 degrees and a yaw of -45.
        const float a = std::atan2(toGoal.z, toGoal.x);
        _ballParent->SetLocalEulerAngles(Vec3(0, a * -kRadToDeg + 90, 0));
    }

    // Set in world space after the frame has turned, because turning the parent could carry the
    // ball along with it.
    _ball->SetPosition(Vec3(x, kBallHeight, z));

    if (_ballTarget) {
        Vec3 p = _ballTarget->transform().position();
        p.x = 0;
        _ballTarget->transform().SetPosition(p);
    }

    const float localZ = std::abs(_ball->transform().localPosition().z);
    // Farther kicks fly faster, and distances outside the range keep the nearest end's speed. With
    // the default tuning a distance of 20 gives t = 0.5 and a speed of 18 + 12 * 0.5 = 24.
    const float t = std::clamp((localZ - _distanceMinZ) / (_distanceMaxZ - _distanceMinZ), 0.0f, 1.0f);
    _zVelocity = _speedMin + (_speedMax - _speedMin) * t;

    EventChangeSpeedZ(_zVelocity);
    // Raised last, so listeners find the ball, the flags and the speed already set for the turn.
    EventDidPrepareNewTurn();
}

void Shoot::OnFrame() {
    if (!_isShooting) return;
    if (_enableTouch && !_isInTutorial) {
        if (eng::Input::GetMouseButtonDown(0)) mouseBegin(eng::Input::mousePosition());
        else if (eng::Input::GetMouseButton(0)) mouseMove(eng::Input::mousePosition());
    }
    // Runs after the input, so a launch or steering move made in this frame is covered too. Only
    // local z is replaced; the sideways and vertical parts stay.
    if (_isShoot && _ballParent) {
        // Hold the forward speed: drag, bounces and steering never change it while the turn is live.
        Vec3 local = _ballParent->InverseTransformDirection(_ball->velocity());
        local.z = _zVelocity;
        _ball->SetVelocity(_ballParent->TransformDirection(local));
    }
}

// beginPos stays fixed for the launch test, while the other two points follow the pointer and give
// the steering its per-move difference.
void Shoot::mouseBegin(const Vec3& pos) {
    beginPos = pos;
    _prePos = pos;
    _curPos = pos;
}

void Shoot::mouseMove(const Vec3& pos) {
    if (pos == _curPos) return;
    _prePos = _curPos;
    _curPos = pos;
    const Vec3 dir = _curPos - beginPos;

    if (!_isShoot) {
        // The length is measured from the start of the touch, so a slow swipe adds up over several
        // frames until it is long enough.
        if (!(dir.y > 0) || glm::length(dir) < minDistance) return;
        if (!FK_ASSERT(_mainCam, "the match scene gives the kick its main camera")) return;
        if (!eng::Physics::Raycast(_mainCam->ScreenPointToRay(_curPos), _hit, kRayLength)) return;
        // While the pointer is still over the ball there is no aim point beyond it, so the launch
        // waits for a later move.
        if (_hit.object && _hit.object->CompareTag("Ball")) return;

        Vec3 p = _hit.point;
        p.y = 0;
        Vec3 n = _cachedTrans->InverseTransformPoint(Vec3(p.x, 0, p.z));
        n = glm::normalize(n);
        // The angle away from local +z becomes a sideways-to-forward ratio. For n = (0.6, 0, 0.8),
        // a is about 53 degrees, d about 37 and k 0.75, so a forward speed of 24 gets 18 sideways.
        const float a = std::atan2(n.z, n.x);
        const float d = a * -kRadToDeg + 90;
        const float k = std::tan(d * kDegToRad);
        const Vec3 local(_zVelocity * k, dir.y * factorUp, _zVelocity);
        const Vec3 world = _ballParent ? _ballParent->TransformDirection(local) : local;
        // A direction almost square to the goal line gives an unbounded sideways speed;
        // a value that is not finite (a hit point under the ball's centre) launches nothing.
        if (!Finite(world) || !std::isfinite(k)) return;

        _isShoot = true;
        _ball->SetVelocity(world);
        _ball->SetAngularVelocity(Vec3(0, _zVelocity * k, 0));
        // Raised once the velocity and _isShoot are set, so listeners see a ball already launched.
        EventShoot();
        return;
    }

    if (!_canControlBall) return;
    // z rises towards 0 at the goal: with a limit of 5, steering ends at z = -5. The cleared flag
    // keeps it off until the next reset, even if the ball comes back.
    if (_ball->position().z >= -_ballControlLimit) {
        _canControlBall = false;
        return;
    }
    const float dx = _curPos.x - _prePos.x;
    const float dy = _curPos.y - _prePos.y;
    if (!_ballParent) return;
    Vec3 local = _ballParent->InverseTransformDirection(_ball->velocity());
    // Steering adds to the velocity in the kick frame, so sideways means across the line to the
    // goal. On a screen 752 pixels wide, 10 pixels add 10 * 0.02 * 0.8 = 0.16.
    local.x += factorLeftRight * dx * factorLeftRightMultiply;
    local.y += dy > 0 ? factorUp * dy : factorDown * dy;
    _ball->SetVelocity(_ballParent->TransformDirection(local));
    Vec3 w = _ball->angularVelocity();
    w.y += dx * factorLeftRight;
    _ball->SetAngularVelocity(w);
}

// Heights below rest count as 0. One metre up gives a scale of 1.45 and a darkness of about 0.48;
// from about 3.3 m the scale stays at 2.5 and the darkness at 0.16.
BallShadowSpread BallShadowAt(float height) {
    constexpr float kSpreadPerMetre = 0.45f; // the shadow's width grows by this much a metre up
    constexpr float kWidest = 2.5f;
    const float scale = std::clamp(1.f + kSpreadPerMetre * std::max(height, 0.f), 1.f, kWidest);
    return {scale, 1.f / (scale * scale)}; // the same shade spread over the larger area
}

void Shoot::OnPhysicsStep() {
    ballVelocity = _ball->velocity();
    if (eng::SceneObject* shadow = _ballShadow.get()) {
        const Vec3 b = _ball->position();
        shadow->transform().SetPosition(Vec3(b.x, kShadowHeight, b.z));
        // The shadow reads the ball's height: wider and fainter in the air, small and dark
        // where it lands.
        const BallShadowSpread spread = BallShadowAt(b.y - kBallHeight);
        shadow->transform().SetLocalScale(Vec3(spread.scale, 1, spread.scale));
        if (auto* r = shadow->GetComponent<eng::MeshRenderer>())
            if (const auto& m = r->sharedMaterial()) {
                // A negative value means not yet read. It must be taken before the first SetColor,
                // or an already faded shade would become the base for later ones.
                if (_shadowAlpha < 0) _shadowAlpha = m->color().w;
                const float a = _shadowAlpha * spread.darkness;
                if (m->color().w != a) m->SetColor({0, 0, 0, a});
            }
    }
}

void Shoot::OnContactEnter(const eng::Contact& c) {
    if (eng::SceneObject* other = c.other.get()) {
        const std::string& tag = other->tag();
        // Ending the turn here stops the speed hold; otherwise OnFrame would drive the ball
        // forward again after it hits one of these. Other tags leave the turn live.
        if (tag == "Player" || tag == "Obstacle" || tag == "Net" || tag == "Wall") _isShooting = false;
        if (tag == "Net") _ball->SetVelocity(_ball->velocity() / 3.0f);
    }
    EventBallContact(c);
}
