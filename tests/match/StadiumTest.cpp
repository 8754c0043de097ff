// The stadium round the match as the scene builds it: the static stands and boards drawn as
// one mesh over the atlas while their objects stay, the ground in one mesh, what moves or
// is shown on its own left apart, and the crowd filling the stands and cheering a goal.
#include "MatchFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "match/GoalDetermine.h"
#include <cmath>

namespace {

eng::MeshRenderer* RendererOf(eng::World& w, const char* name) {
    eng::SceneObject* o = w.FindIncludingInactive(name);
    return o ? o->GetComponent<eng::MeshRenderer>() : nullptr;
}

TEST(Stadium, StaticScenerySharesDrawsWhileItsObjectsStay) {
    MatchWorld m;
    eng::World& w = m.world();
    eng::MeshRenderer* merged = RendererOf(w, "StadiumMerged");
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->enabled());
    EXPECT_EQ(merged->sharedMaterial()->mainTexture()->path(), "Textures/stadium_atlas");
    for (const char* name : {"Stands", "AdBoards", "Grass"}) {
        eng::MeshRenderer* r = RendererOf(w, name);
        ASSERT_NE(r, nullptr) << name << " is gone";
        EXPECT_FALSE(r->enabled()) << name << " is drawn twice";
    }
    eng::SceneObject* pitch = w.FindIncludingInactive("Pitch");
    ASSERT_NE(pitch, nullptr);
    EXPECT_NE(pitch->GetComponent<eng::BoxCollider>(), nullptr) << "the ground's collider stays";
    eng::MeshRenderer* ground = RendererOf(w, "PitchMarkings");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->mesh->name, "Ground");
    EXPECT_EQ(ground->sharedMaterial()->mainTexture()->filter, eng::Texture::Filter::Trilinear);
    // What moves, fades or is shown and hidden on its own keeps its own drawing.
    for (const char* name : {"Ball", "Net", "BallShadow", "CrossbarMesh", "EffectTop", "GoalSuccessIcon"}) {
        eng::MeshRenderer* r = RendererOf(w, name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_NE(r->mesh.get(), merged->mesh.get()) << name;
        EXPECT_NE(r->sharedMaterial()->mainTexture().get(), merged->sharedMaterial()->mainTexture().get()) << name;
    }
}

TEST(Stadium, TheCrowdFillsTheStandsFacingThePitchAndCheersAGoal) {
    MatchWorld m;
    eng::World& w = m.world();
    eng::SceneObject* o = w.FindIncludingInactive("Crowd");
    ASSERT_NE(o, nullptr);
    auto* crowd = o->GetComponent<eng::CrowdRenderer>();
    ASSERT_NE(crowd, nullptr);
    EXPECT_GT(crowd->members.size(), 1000u);
    EXPECT_LT(crowd->members.size(), 4000u) << "a few thousand cards at most";
    int home = 0;
    for (const eng::CrowdMember& c : crowd->members) {
        // On a stand: above the wall at the pitch's edge, beyond the boards.
        EXPECT_GE(c.position.y, 1.f);
        EXPECT_LE(c.position.y, 17.f);
        EXPECT_TRUE(std::abs(c.position.x) > 36.5f || c.position.z > 12.5f || c.position.z < -73.5f)
            << c.position.x << " " << c.position.z;
        const eng::Vec3 facing(std::sin(c.yaw), 0, std::cos(c.yaw));
        EXPECT_GT(glm::dot(facing, crowd->centre - c.position), 0.f) << "a card turned away from the pitch";
        EXPECT_GE(c.seed, 0.f);
        EXPECT_LE(c.seed, 1.f);
        home += c.shirt.x > c.shirt.z;
    }
    EXPECT_GT(home, int(crowd->members.size()) / 5) << "the shirts are not varied";
    EXPECT_LT(home, int(crowd->members.size()) * 4 / 5) << "the shirts are not varied";
    // A miss leaves it seated; a goal has it jumping.
    GoalDetermine::EventFinishShoot.Raise(false, Area::None);
    EXPECT_FALSE(crowd->cheering());
    GoalDetermine::EventFinishShoot.Raise(true, Area::Top);
    EXPECT_TRUE(crowd->cheering());
    const float clock = crowd->clock();
    m.Frames(10);
    EXPECT_GT(crowd->clock(), clock) << "a cheering crowd moves though the view stands still";
}

} // namespace
