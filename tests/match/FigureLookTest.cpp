// The people on the pitch as the match dresses them: the footballer at the ball
// and the ball wear the outfit chosen in the editor (its materials, shared), and
// the keeper, the wall players and the footballer cast no flat shadows but each
// has a soft shadow under the hips that shrinks and fades as they rise.
#include "MatchFixture.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "match/BlobShadow.h"
#include "scenes/BodyMesh.h"
#include "scenes/Outfit.h"
#include <fmt/format.h>
#include <map>
#include <tuple>

namespace {

eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    eng::Transform* t = root ? root->transform().FindBelow(name) : nullptr;
    return t ? &t->object() : nullptr;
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
    EXPECT_NE(MaterialOf(Below(kicker, "Hand")), o.gloves) << "gloves are a keeper's";
    EXPECT_EQ(MaterialOf(Below(kicker, "Hand")), MaterialOf(Below(kicker, "Neck"))) << "bare hands";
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

// Every level of every figure's body is a closed surface (each edge of a triangle met by
// one other triangle running the other way, points that coincide taken as one), so the
// back end may leave out its inner faces without opening a hole (a kit the back view turns
// see-through, the keeper's and the wall's, included).  Each coarser level has fewer
// triangles and keeps its outline within a pixel of the finest at the size it is drawn from.
TEST(FigureLook, EveryLevelOfABodyIsClosedAndKeepsItsOutline) {
    MatchWorld m;
    std::vector<std::string> figures = {"GoalKeeper", "Kicker", "WallPlayer0"};
    for (const std::string& name : figures) {
        eng::SceneObject* fig = m.world().FindIncludingInactive(name);
        ASSERT_TRUE(fig) << name;
        const auto skins = fig->GetComponentsInChildren<eng::anim::SkinnedMesh>(true);
        ASSERT_FALSE(skins.empty()) << name;
        for (eng::anim::SkinnedMesh* s : skins) {
            ASSERT_EQ(s->levelCount(), size_t(kBodyLevels));
            s->Deform(); // every level in the pose the figure stands in now
            const eng::Mesh& fine = *s->levelMesh(0);
            auto bounds = [](const eng::Mesh& mesh) {
                std::pair<eng::Vec3, eng::Vec3> b{mesh.positions[0], mesh.positions[0]};
                for (const eng::Vec3& p : mesh.positions) b = {glm::min(b.first, p), glm::max(b.second, p)};
                return b;
            };
            const auto fineBounds = bounds(fine);
            for (size_t l = 0; l < s->levelCount(); ++l) {
                SCOPED_TRACE(fmt::format("{} {} level {}", name, s->object().name(), l));
                s->UseLevel(l); // its drawn copy is made when first used
                s->Deform();
                ASSERT_TRUE(s->levelMesh(l));
                const eng::Mesh& mesh = *s->levelMesh(l);
                std::map<std::tuple<long, long, long>, uint32_t> ids;
                std::vector<uint32_t> weld;
                for (const eng::Vec3& p : mesh.positions) {
                    const auto key = std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f));
                    weld.push_back(ids.emplace(key, uint32_t(ids.size())).first->second);
                }
                std::map<std::pair<uint32_t, uint32_t>, int> edges;
                for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                    const uint32_t a = weld[mesh.indices[i]], b = weld[mesh.indices[i + 1]], c = weld[mesh.indices[i + 2]];
                    if (a == b || b == c || a == c) continue;
                    for (auto e : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[e];
                }
                int open = 0, doubled = 0;
                for (const auto& [e, n] : edges) {
                    if (n > 1) ++doubled;
                    if (!edges.count({e.second, e.first})) ++open;
                }
                EXPECT_EQ(open, 0) << "edges with nothing on their other side";
                EXPECT_EQ(doubled, 0) << "edges run twice the same way";
                if (l == 0) continue;
                EXPECT_LT(mesh.indices.size(), s->levelMesh(l - 1)->indices.size());
                const float pixel = 1.0f / BodyLevelBelow(int(l)); // metres a pixel covers where it is first drawn
                const auto b = bounds(mesh);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(b.first[k], fineBounds.first[k], pixel) << "axis " << k;
                    EXPECT_NEAR(b.second[k], fineBounds.second[k], pixel) << "axis " << k;
                }
            }
        }
    }
}
