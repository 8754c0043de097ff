// The footballers on show in player select: bare hands (gloves are a keeper's), a soft
// shadow under the feet and no flat one beside them, and an idle that moves him.
#include "engine/animation/Animator.h"
#include "engine/render/Renderer.h"
#include "flow/MainmenuHandler.h"
#include "match/BlobShadow.h"
#include "tests/support/ScreensTest.h"

void RegisterMainMenuScene(eng::World&);

namespace {

eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    eng::Transform* t = root ? root->transform().FindBelow(name) : nullptr;
    return t ? &t->object() : nullptr;
}

// Prepares the main menu scene for loading, along with a match scene that holds a single empty
// object, so the name resolves without building a real match.
class PlayerSelectFigure : public support::ScreensTest {
protected:
    PlayerSelectFigure() {
        RegisterMainMenuScene(world);
        world.scenes().Register({"2.ShootWall", [](eng::World& w) { w.CreateObject("MatchStandIn"); }, {}});
    }
};

} // namespace

TEST_F(PlayerSelectFigure, BareHandsASoftShadowUnderHimAndAnIdle) {
    ASSERT_TRUE(world.LoadSceneNow("MainMenu"));
    tw_.Frames(1);
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->vehicles.empty());
    for (auto& ref : menu->vehicles) {
        eng::SceneObject* model = ref.get();
        ASSERT_TRUE(model);
        SCOPED_TRACE(model->name());
        // The ball is left out of this check; every other renderer found on the model must cast no
        // shadow, which leaves the BlobShadow counted below as the one under him.
        for (auto* r : model->GetComponentsInChildren<eng::Renderer>(true))
            if (r->object().name() != "Football") {
                EXPECT_FALSE(r->castShadows) << r->object().name();
            }
        EXPECT_EQ(model->GetComponentsInChildren<BlobShadow>(true).size(), 1u);
        eng::SceneObject* hand = Below(model, "Hand");
        ASSERT_TRUE(hand);
        auto* r = hand->GetComponent<eng::MeshRenderer>();
        ASSERT_TRUE(r);
        EXPECT_NE(r->sharedMaterial(), menu->_PlayerHandler.GlovesMaterial);
    }
    // The one on show keeps moving while he stands there.
    eng::SceneObject* shown = nullptr;
    // Empty references are skipped, and if several models are active the last one is taken.
    for (auto& ref : menu->vehicles)
        if (ref && ref->activeInHierarchy()) shown = ref.get();
    // With none active, the first is switched on so there is a figure to watch.
    if (!shown) {
        shown = menu->vehicles.front().get();
        shown->SetActive(true);
    }
    eng::SceneObject* head = Below(shown, "head");
    ASSERT_TRUE(head);
    std::vector<eng::Quat> turns;
    // Eight samples 0.8 s apart, so the first and last lie 5.6 s from each other.
    for (int i = 0; i < 8; ++i) {
        tw_.Seconds(0.8f);
        turns.push_back(head->transform().rotation());
    }
    float most = 0;
    // Each turn is measured against the first sample, not the one before it, so slow drift adds
    // up: a head at 3 degrees first and 15 later about the same axis gives 12, which passes.
    for (const eng::Quat& q : turns) most = std::max(most, glm::degrees(glm::angle(q * glm::inverse(turns.front()))));
    EXPECT_GT(most, 8.0f) << "an idle: he looks round";
}
