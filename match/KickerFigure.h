#pragma once
// The footballer at the ball: stands behind it, a little to its left, facing the
// goal, and strikes when the ball is kicked (the animator's integer "kick" goes
// to 1); at each new turn he takes his place behind the ball again, wherever it
// now lies, and returns to his stance.  Only a look: he has no collider and
// changes nothing in play.  Between kicks his animator rests (the stance is
// posed once), so a still figure costs nothing to draw again.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class KickerFigure : public eng::Component {
public:
    eng::Ref<eng::SceneObject> _ball; ///< the ball he stands behind
    float behind = 0.45f;             ///< m behind the ball, on the line from the goal's centre
    float aside = 0.8f;               ///< m to the ball's left, as seen from behind

    float strikeTime = 1.2f;          ///< s the animator runs after a kick (the strike and a pause)

    void OnStart() override;   // takes his place in his stance, joins the kick events
    void OnFrame() override;   // rests the animator once the strike is over
    void OnDestroy() override; // leaves them: they are static and outlive the scene

    void OnShoot();
    void OnNewTurn();
    /// Puts him behind the ball, facing the goal.
    void Place();

private:
    void Stance();
    bool subscribed_ = false;
    float running_ = 0;
};
