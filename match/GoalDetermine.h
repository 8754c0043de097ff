#pragma once
// Goal detection: after each kick, watches the ball frame by frame and decides
// once whether the kick is a goal or a miss; plays the goal's icon, tint and
// flash effects.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include <functional>
#include <memory>

namespace eng { class SceneObject; class Transform; }

/// Areas of the goal.  Goals are reported as Normal, misses as None.
enum class Area { Top = 0, Left = 1, Right = 2, Normal = 3, CornerLeft = 4, CornerRight = 5, None = 6 };

/// Callback type of the end of a kick.
using GoalEvent = std::function<void(bool isGoal, Area area)>;

class GoalDetermine : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalDetermine> share;
    /// The kick was decided: (isGoal, area).  Raised once per watched kick.
    static inline thread_local eng::Event<bool, Area> EventFinishShoot;

    // ---- scene references ----
    eng::Ref<eng::SceneObject> _pointLeft, _pointRight; ///< x: sideways bounds of the mouth
    eng::Ref<eng::SceneObject> _pointUp;                ///< y: upper bound
    eng::Ref<eng::SceneObject> _pointDown;              ///< z: the goal line
    eng::Ref<eng::SceneObject> _pointBack;              ///< z: back of the net
    eng::Ref<eng::SceneObject> _poleLeft, _poleRight;   ///< the posts (read by the keeper)
    eng::Ref<eng::SceneObject> _goalSuccessIcon;        ///< carries a renderer; hidden at creation
    eng::Ref<eng::Renderer> _effectTop, _effectLeft, _effectRight, _effectCornerLeft, _effectCornerRight;
    std::shared_ptr<eng::Material> _matCenter;
    std::shared_ptr<eng::Texture> _centerNormal, _centerCritical;

    /// The ball's transform, taken at first activation from Shoot.share.
    eng::Transform* _ball = nullptr;

    // ---- watch state ----
    bool _goalCheck = false;
    eng::Vec3 _posPrev{0}, _posCur{0};
    float _count1 = 0; ///< seconds beyond the line but outside the goal
    float _count2 = 0; ///< seconds in front of the line without approaching
    float _count3 = 0; ///< seconds approaching but drifting wide
    float _distance = 10;
    Area _poleArea = Area::None;
    eng::Vec3 _contactPointWithPole{0};

    // ---- operations ----
    void eventShoot();
    void hitPole(Area poleArea, const eng::Vec3& contactPoint);
    void reset();
    void setGoalSuccesIcon(Area area, const eng::Vec3& position);
    void flashingHighScoreAreas();
    void onUpdateFlashing(float val);
    void completeFlashing();
    void onUpdateColor(float val);
    void complete1();
    void animationFinished();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Goal();
    void Miss();
    void SetIconAlpha(float a);
};
