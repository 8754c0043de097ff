// The people on the pitch as the match dresses them: the footballer at the ball
// and the ball wear the outfit chosen in the editor (its materials, shared), and
// the keeper, the wall players and the footballer cast no flat shadows but each
// has a soft shadow under the hips that shrinks and fades as they rise.
#include "MatchFixture.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "match/BlobShadow.h"
#include "scenes/Outfit.h"
#include <fmt/format.h>

namespace {

eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    std::vector<eng::Transform*> stack{&root->transform()};
    while (!stack.empty()) {
        eng::Transform* t = stack.back();
        stack.pop_back();
        if (t->object().name() == name) return &t->object();
        for (auto* c : t->children()) stack.push_back(c);
    }
    return nullptr;
}

std::shared_ptr<eng::Material> MaterialOf(eng::SceneObject* o) {
    auto* r = o ? o->GetComponent<eng::MeshRenderer>() : nullptr;
    return r ? r->sharedMaterial() : nullptr;
}

// The editor's outfit for the length of a test (it is the run's, so put back after).
struct EditorOutfit {
    Outfit saved = Outfit::Current();
    EditorOutfit() {
        Outfit& o = Outfit::Current();
        o.shirt = std::make_shared<eng::Material>("Diffuse", "Shirt");
        o.pants = std::make_shared<eng::Material>("Diffuse", "Pant");
        o.shoes = std::make_shared<eng::Material>("Diffuse", "Shoes");
        o.gloves = std::make_shared<eng::Material>("Diffuse", "Gloves");
        o.socks = std::make_shared<eng::Material>("Diffuse", "Socks");
        o.football = std::make_shared<eng::Material>("Diffuse", "Football");
    }
    ~EditorOutfit() { Outfit::Current() = saved; }
};

} // namespace

TEST(FigureLook, TheFootballerAndTheBallWearTheEditorsOutfit) {
    EditorOutfit outfit;
    MatchWorld m;
    const Outfit& o = Outfit::Current();
    EXPECT_EQ(MaterialOf(m.world().FindIncludingInactive("Ball")), o.football);
    eng::SceneObject* kicker = m.world().FindIncludingInactive("Kicker");
    ASSERT_TRUE(kicker);
    EXPECT_EQ(MaterialOf(Below(kicker, "Shirt")), o.shirt);
    EXPECT_EQ(MaterialOf(Below(kicker, "Shorts")), o.pants);
    EXPECT_EQ(MaterialOf(Below(kicker, "Socks")), o.socks);
    EXPECT_EQ(MaterialOf(Below(kicker, "Boot")), o.shoes);
    EXPECT_TRUE(Below(kicker, "Shirt")->GetComponent<eng::anim::SkinnedMesh>()) << "a smooth body, not parts";
}

TEST(FigureLook, WithoutTheMenuTheBallKeepsItsPanels) {
    EditorOutfit outfit;
    Outfit::Current() = {};
    MatchWorld m;
    const auto mat = MaterialOf(m.world().FindIncludingInactive("Ball"));
    ASSERT_TRUE(mat);
    ASSERT_TRUE(mat->mainTexture());
    EXPECT_EQ(mat->mainTexture()->path(), "Textures/ball");
}

TEST(FigureLook, FiguresHaveSoftShadowsUnderTheirHipsAndNoFlatOnes) {
    MatchWorld m;
    std::vector<std::string> figures = {"GoalKeeper", "Kicker"};
    for (int i = 0; i < 6; ++i) figures.push_back(fmt::format("WallPlayer{}", i));
    for (const std::string& name : figures) {
        SCOPED_TRACE(name);
        eng::SceneObject* fig = m.world().FindIncludingInactive(name);
        ASSERT_TRUE(fig);
        for (auto* r : fig->GetComponentsInChildren<eng::Renderer>(true)) EXPECT_FALSE(r->castShadows) << r->object().name();
        auto shadows = fig->GetComponentsInChildren<BlobShadow>(true);
        ASSERT_EQ(shadows.size(), 1u);
    }
    // The keeper's shadow lies on the grass under its hips, and shrinks and fades as they rise.
    eng::SceneObject* keeper = m.world().FindIncludingInactive("GoalKeeper");
    BlobShadow* shadow = keeper->GetComponentsInChildren<BlobShadow>(true).front();
    eng::SceneObject* hips = Below(keeper, "hips");
    m.Frames(1);
    const eng::Vec3 h = hips->transform().position(), s = shadow->transform().position();
    EXPECT_NEAR(s.x, h.x, 1e-4f);
    EXPECT_NEAR(s.z, h.z, 1e-4f);
    EXPECT_NEAR(s.y, shadow->ground, 1e-4f);
    const float standing = shadow->transform().lossyScale().x;
    const float dark = MaterialOf(&shadow->object())->color().w;
    EXPECT_NEAR(standing, shadow->size * shadow->Fade(h.y), 1e-4f);
    keeper->transform().SetPosition(keeper->transform().position() + eng::Vec3(0, 0.8f, 0));
    shadow->Place();
    EXPECT_LT(shadow->transform().lossyScale().x, 0.75f * standing);
    EXPECT_LT(MaterialOf(&shadow->object())->color().w, 0.75f * dark);
    EXPECT_NEAR(shadow->transform().position().y, shadow->ground, 1e-4f) << "still on the grass";
}
