#pragma once
// Places the main and back cameras for each new ball position, sets the field of
// view for the screen's shape, and at the kick flies the main camera up towards
// the goal for 2 s while it keeps turning towards the ball.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include <functional>
#include <vector>

namespace eng { class SceneObject; }

class CameraManager : public eng::Component {
public:
    static inline thread_local eng::Shared<CameraManager> share;
    /// Raised at the end of every reset.
    static inline thread_local eng::Event<> EventReset;
    static inline thread_local eng::Event<> EventBeginIntroMovement;
    static inline thread_local eng::Event<> EventEndIntroMovement;

    eng::Ref<eng::SceneObject> _cameraMain;          ///< carries a Camera and a SmoothLookAt
    eng::Ref<eng::SceneObject> _cameraBack;          ///< may be absent
    std::vector<eng::Ref<eng::Camera>> _camerasMain; ///< field of view follows the screen shape
    eng::Ref<eng::Camera> _cameraMainComponent;      ///< found at creation
    int _FOVportrait = 40;
    int _FOVlandscape = 30;
    bool isPortrait = true;
    float _currentFOV = 0;
    float cameraMainDistanceToBall = -5; ///< along the ball-to-goal line, negative: behind the ball
    float cameraMainY = 1.7f;
    float yBackCamera = 1;
    float testXZ = 0.8f;  ///< factor on the ball's x and z for the end of the kick flight
    float testY = 5;      ///< height of the end of the kick flight
    bool _isCameraMoving = false;
    eng::TweenId _tweenCamera = 0;

    void reset();
    void MoveCameraWhenShoot();
    void updateCameraFOV();
    void turnOn();
    void turnOff();
    void introMovement(std::function<void()> callback, eng::SceneObject* target);
    void cameraFinishMoving() {}
    void eventShoot() { MoveCameraWhenShoot(); }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine resetPosition();
};
