#pragma once
// The duel: `maxTurn` duel turns, each a pair of kicks: the user shoots at the
// computer keeper, then the computer shoots from the same spot with the user
// keeping goal.  Keeps both scores, puts up the wall in every other duel turn,
// lets a slider set the computer's shooting level, and shows the winner.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/GoalDetermine.h"
#include <vector>

namespace eng { class SceneObject; }
namespace eng::ui { class Text; }

class SimpleMatchLogic : public eng::Component {
public:
    eng::Ref<eng::ui::Text> textCountGoalMe, textCountGoalAI, textLevelShootAI, textCountTurn, textResult;
    eng::Ref<eng::ui::Text> textTurnPrompt; ///< whose kick: "Your kick" or "Keep goal" (may be absent)
    eng::Ref<eng::ui::Text> textKicksLeft;  ///< kicks left in the duel (may be absent)
    eng::Ref<eng::SceneObject> panelResult;

    int maxTurn = 5;              ///< duel turns (pairs of kicks) per duel
    int _count = 0;               ///< kicks taken; even: the user's kick is next
    float _curveLevel = 0;        ///< bend strength of the computer's kicks
    float _difficultyShootLevel = 0; ///< aim difficulty of the computer's kicks
    std::vector<float> _curveLevels{0, 0.4f, 0.8f, 1};
    std::vector<float> _difficultyShootLevels{0, 0.4f, 0.8f, 1};
    float nextTurnAfter = 2;      ///< s from a decided kick to the next placement
    float shootAIAfter = 2;       ///< s from the placement to the computer's kick

    int CountGoalMe() const { return _countGoalMe; }
    void SetCountGoalMe(int v);
    int CountGoalAi() const { return _countGoalAI; }
    void SetCountGoalAi(int v);

    /// Starts a new duel (cancels any pending kick or turn).
    void OnClick_RestartGame();
    /// Shooting level 0..3 from a slider value 0..1 (3 only at 1); shown counted from 1.
    void OnChange_ShootAILevel(float val);

    void NextTurn();
    /// Prepares one kick of duel turn `t`.
    void Reset(int t);
    void DoShootAI();
    void Finalize();
    void EventShootFinish(bool isGoal, Area area);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    int _countGoalMe = 0;
    int _countGoalAI = 0;
};
