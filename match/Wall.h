#pragma once
// The defensive wall: a pool of player figures from which each wall kick picks
// two to six (more when the ball is straight in front of the goal), lined up
// 11 m ahead of the ball along the goal line, from just outside the line to
// the near post towards the middle of the goal, 0.5 m apart.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "match/Country.h"
#include <vector>

namespace eng { class SceneObject; }

class Wall : public eng::Component {
public:
    static inline thread_local eng::Shared<Wall> share;

    std::vector<eng::Ref<eng::SceneObject>> _bodiesEditor; ///< the pool (hidden players)
    std::vector<eng::Ref<eng::SceneObject>> _bodies;       ///< the current wall, in pick order
    eng::Ref<eng::SceneObject> _poleLeft;   ///< post on the -x side
    eng::Ref<eng::SceneObject> _poleRight;  ///< post on the +x side
    bool _isWall = false;
    /// Renderers of the figures; materials 0 and 1 show numbers, 2 is the kit.
    std::vector<eng::Ref<eng::Renderer>> _renderers;

    bool IsWall() const { return _isWall; }
    void IsWall(bool v);
    void SetIsWall(bool v) { IsWall(v); }
    void SetActiveWall(bool active);
    void OnToggle_Wall(bool val) { SetActiveWall(val); }
    void setWall(eng::Vec3 ballPosition);
    void setWallAlpha(bool isFront);
    void setWallUniform(Country country);

    /// Number of players for a ball whose heading to the goal centre is `angleDeg`.
    static int PlayersForAngle(float angleDeg);

    void OnCreate() override;
};
