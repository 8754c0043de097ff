#pragma once
// The kick.  Sits on the ball: an upward swipe launches the ball, the continuing
// swipe steers it until it nears the goal, the forward speed is held while the
// turn is live, and each new turn places the ball.  Every stage is announced
// through the static events below.
//
// The ball is a child of the kick frame (`_ballParent`), turned at each placement
// so that its local +z points from the ball to the goal's centre (the origin).
#include "engine/core/Component.h"
#include "engine/core/Contact.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Platform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/TrailRenderer.h"
#include "match/GoalDetermine.h"

namespace eng { class SceneObject; class Transform; }

/// How the ball's shadow looks at a height (m above the ball at rest): its width as a
/// multiple of its width at rest, and its darkness as a fraction of its darkness at rest.
struct BallShadowSpread {
    float scale = 1, darkness = 1;
};
BallShadowSpread BallShadowAt(float height);

class Shoot : public eng::Component {
public:
    static inline thread_local eng::Shared<Shoot> share;

    /// The kick has been launched.
    static inline thread_local eng::Event<> EventShoot;
    /// A new forward speed was chosen for the turn (m/s).
    static inline thread_local eng::Event<float> EventChangeSpeedZ;
    /// The ball's z for the turn.
    static inline thread_local eng::Event<float> EventChangeBallZ;
    /// The ball's x for the turn.
    static inline thread_local eng::Event<float> EventChangeBallX;
    /// The steering limit `_ballControlLimit`, announced once at first activation.
    static inline thread_local eng::Event<float> EventChangeBallLimit;
    /// The ball touched something.
    static inline thread_local eng::Event<const eng::Contact&> EventBallContact;
    /// The ball has been placed for a new turn.
    static inline thread_local eng::Event<> EventDidPrepareNewTurn;

    // ---- scene references ----
    eng::Ref<eng::Rigidbody> _ball;            ///< the ball's rigid body
    eng::Ref<eng::SceneObject> _ballShadow;    ///< flat shadow on the ground
    eng::Ref<eng::SceneObject> _ballTarget;    ///< the ball-target marker
    eng::Ref<eng::TrailRenderer> _effect;      ///< the ball's trail
    eng::Transform* _cachedTrans = nullptr;    ///< own transform (creation)
    eng::Transform* _ballParent = nullptr;     ///< the kick frame (creation)
    eng::Ref<eng::Camera> _mainCam;            ///< from the camera manager (first activation)

    // ---- tuning ----
    float _speedMin = 18, _speedMax = 30;      ///< forward speed range, m/s
    float _distanceMinZ = 10;                  ///< near end of the distance range, m
    float _distanceMaxZ = 30;                  ///< forced at creation
    float _distanceMinX = -15, _distanceMaxX = 15; ///< forced at creation
    static constexpr float factorUpConstant = 16.32f;
    static constexpr float factorDownConstant = 5.76f;
    static constexpr float factorLeftRightConstant = 15.04f;
    float factorLeftRightMultiply = 0.8f;
    float _ballControlLimit = 0;               ///< steering ends once ball z >= -limit (scene value)

    // ---- derived from the screen ----
    float screenWidth = 0, screenHeight = 0;
    float factorUp = 0, factorDown = 0, factorLeftRight = 0;
    float minDistance = 0;                     ///< pixels of swipe before a launch
    eng::Orientation orientation = eng::Orientation::Portrait;

    // ---- per turn ----
    float _zVelocity = 24;
    float _ballPostitionX = 0, _ballPostitionZ = -22;
    bool _isShooting = false;
    bool _isShoot = false;
    bool _canControlBall = false;
    bool _enableTouch = true;
    bool _isInTutorial = false;
    eng::Vec3 beginPos{0}, _prePos{0}, _curPos{0};
    eng::RaycastHit _hit;
    eng::Vec3 ballVelocity{0};

    float BallPositionX() const { return _ballPostitionX; }
    void SetBallPositionX(float v) { _ballPostitionX = v; }
    float BallPositionZ() const { return _ballPostitionZ; }
    void SetBallPositionZ(float v) { _ballPostitionZ = v; }

    // ---- overridable steps (the AI shooter overrides all six) ----
    void OnCreate() override;
    void OnStart() override;
    virtual void goalEvent(bool isGoal, Area area);
    void OnFrame() override;
    /// Places the ball at a random spot.
    virtual void reset();
    /// Places the ball at (x, z) and prepares the turn.
    virtual void reset(float x, float z);

    // ---- operations ----
    void enableTouch();
    void disableTouch();
    void calculateFactors();
    void enableEffect();
    void mouseBegin(const eng::Vec3& pos);
    void mouseMove(const eng::Vec3& pos);
    void mouseEnd() {}

    void OnAfterFrame() override;
    void OnPhysicsStep() override;
    void OnContactEnter(const eng::Contact& c) override;
    void OnDestroy() override;

private:
    eng::Routine DisableTouchAtEndOfFrame();
    float _shadowAlpha = -1; // the ball shadow's darkness at rest, read from its look at first
};
