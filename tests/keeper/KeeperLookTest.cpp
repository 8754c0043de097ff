// The keeper as the modes show him: seen from behind the goal (the keeper mode, the
// duel's keeper turns) he stays opaque, and he wears his gloves: his own, or the pair
// the player chose in the outfit editor while the player keeps goal.
#include "../ai/SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/SwitchCamera.h"
#include "scenes/Outfit.h"
#include <map>

namespace {
// Every material the keeper is drawn with, and its shader and opacity now.
std::map<const eng::Material*, std::pair<std::string, float>> KeeperLook() {
    std::map<const eng::Material*, std::pair<std::string, float>> out;
    for (auto* r : GoalKeeper::share->object().GetComponentsInChildren<eng::Renderer>(true))
        for (const auto& m : r->sharedMaterials)
            if (m) out[m.get()] = {m->shader() ? m->shader()->name : "", m->color().w};
    return out;
}
} // namespace

TEST(KeeperLook, OpaqueFromBehindTheGoalInEveryMode) {
    for (const char* scene : {"2.ShootWall", "Keeper", "Duel", "Demo"}) {
        SCOPED_TRACE(scene);
        SceneWorld s(scene);
        ASSERT_TRUE(GoalKeeper::share && SwitchCamera::share);
        SwitchCamera::share->SetIsFront(true);
        const auto front = KeeperLook();
        SwitchCamera::share->SetIsFront(false);
        EXPECT_EQ(KeeperLook(), front) << "the back view leaves the keeper's look as it is";
        EXPECT_EQ(GoalKeeper::share->_matGK->shader()->name, "Diffuse");
        EXPECT_FLOAT_EQ(GoalKeeper::share->_matGK->color().w, 1.0f);
    }
}

TEST(KeeperLook, WearsGloves) {
    SceneWorld s("2.ShootWall");
    // Each hand wears a glove with a thumb, in the keepers' glove colour.
    for (const char* hand : {"hand_l", "hand_r"}) {
        eng::Transform* t = GoalKeeper::share->transform().FindBelow(hand);
        ASSERT_TRUE(t) << hand;
        eng::Transform* glove = t->FindBelow("Glove");
        ASSERT_TRUE(glove) << hand;
        auto* r = glove->object().GetComponent<eng::MeshRenderer>();
        ASSERT_TRUE(r && r->enabled() && !r->sharedMaterials.empty()) << hand;
        EXPECT_EQ(r->sharedMaterials[0]->name, "KeeperGloves");
    }
}

TEST(KeeperLook, WearsTheEditorsGlovesWhileThePlayerKeepsGoal) {
    // The editor's pair, as the menu leaves it for the match.
    auto chosen = std::make_shared<eng::Material>("Diffuse", "Gloves");
    Outfit::Current().gloves = chosen;
    auto worn = [] {
        std::vector<const eng::Material*> out;
        for (const char* hand : {"hand_l", "hand_r"})
            out.push_back(GoalKeeper::share->transform().FindBelow(hand)->FindBelow("Glove")->object()
                              .GetComponent<eng::MeshRenderer>()->sharedMaterial().get());
        return out;
    };
    const std::vector<const eng::Material*> editors(2, chosen.get());
    {
        SceneWorld s("Keeper"); // the player keeps goal from the end of the first frame
        s.Frames(2);
        EXPECT_EQ(worn(), editors);
    }
    {
        SceneWorld s("2.ShootWall");
        s.Frames(2);
        const auto own = worn();
        EXPECT_NE(own, editors) << "the computer keeper wears his own";
        EXPECT_EQ(own[0]->name, "KeeperGloves");
        // As the duel hands the keeper to the player and back, turn by turn.
        GoalKeeperHorizontalFly::share->IsAIControl(false);
        EXPECT_EQ(worn(), editors);
        GoalKeeperHorizontalFly::share->IsAIControl(true);
        EXPECT_EQ(worn(), own);
    }
    Outfit::Current().gloves.reset();
}
