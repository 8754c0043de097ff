#pragma once
// The footballer at the ball: stands behind it, a little to its left, facing the
// goal, and strikes when the ball is kicked (the animator's integer "kick" goes
// to 1); at each new turn he takes his place behind the ball again, wherever it
// now lies, and returns to his stance.  Only a look: he has no collider and
// changes nothing in play.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class KickerFigure : public eng::Component {
public:
    eng::Ref<eng::SceneObject> _ball; ///< the ball he stands behind
    float behind = 0.45f;             ///< m behind the ball, on the line from the goal's centre
    float aside = 0.8f;               ///< m to the ball's left, as seen from behind

    void OnStart() override;   // takes his place, joins the kick events
    void OnDestroy() override; // leaves them: they are static and outlive the scene

    void OnShoot();
    void OnNewTurn();
    /// Puts him behind the ball, facing the goal.
    void Place();

private:
    bool subscribed_ = false;
};
