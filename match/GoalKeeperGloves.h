#pragma once
// The gloves the keeper wears: his own pair while the computer keeps goal, the pair the
// player chose in the outfit editor while the player does (the keeper mode, and the
// duel's turns in goal).  Only a look: it follows the keeper's control switches and
// changes nothing of them.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <memory>
#include <vector>

namespace eng { class Material; class Renderer; }

class GoalKeeperGloves : public eng::Component {
public:
    // ---- scene values ----
    std::shared_ptr<eng::Material> _own;     ///< the keeper's own gloves
    std::shared_ptr<eng::Material> _players; ///< the editor's choice (null: none made in this run)
    std::vector<eng::Ref<eng::Renderer>> _gloves; ///< the two gloves' renderers

    /// The pair worn now (for tests and tools).
    const std::shared_ptr<eng::Material>& worn() const { return worn_; }

    void OnStart() override;   // joins the control switch
    void OnDestroy() override; // leaves it: the event is static and outlives the scene

    void OnChangeIsAIControl(bool computer);

private:
    void Wear(const std::shared_ptr<eng::Material>& m);
    std::shared_ptr<eng::Material> worn_;
};
