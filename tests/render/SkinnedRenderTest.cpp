// A skinned body drawn by the GL back end's skinned program looks as the same body skinned
// on the CPU and drawn as a plain mesh: a bent arm, lit and textured, whose points follow
// two bones unevenly and in either order of the weight slots, seen from the side.
#include "RenderFixture.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLRenderer.h"
#include <cstdlib>

namespace {

using eng::Vec3;

TEST(SkinnedRender, TheGpuSkinnedArmLooksAsTheCpuSkinnedOne) {
    const int W = 160, H = 200;
    rendertest::GLWorld g;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    w.log().SetMuted(true);
    // Silhouette fringes go round rigid bodies only: the CPU-bent copy would get one the GPU-bent body does not.
    g.gl->SetSilhouetteFringes(false);
    auto* camObj = w.CreateObject("Camera");
    camObj->transform().SetPosition({1.6f, 1.3f, -1.6f});
    camObj->transform().LookAt({0, 1.15f, 0});
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->fieldOfView = 40;
    cam->backgroundColor = {0.1f, 0.1f, 0.1f, 1};

    eng::SceneObject* root = w.CreateObject("Figure");
    root->transform().SetRotation(glm::angleAxis(glm::radians(20.0f), Vec3(0, 1, 0)));
    eng::SceneObject* upper = w.CreateObject("upper", root);
    upper->transform().SetLocalPosition({0, 1.5f, 0});
    eng::SceneObject* lower = w.CreateObject("lower", upper);
    lower->transform().SetLocalPosition({0, -0.3f, 0});
    eng::SceneObject* skinObj = w.CreateObject("Skin", root);
    auto rest = eng::Mesh::Capsule(0.08f, 0.6f, 16);
    rest->coarser.reset();
    for (eng::Vec3& p : rest->positions) p += Vec3(0, 1.2f, 0);
    std::vector<eng::anim::VertexWeights> weights(rest->positions.size());
    for (size_t i = 0; i < weights.size(); ++i) {
        const float y = rest->positions[i].y, t = glm::clamp((1.32f - y) / 0.25f, 0.f, 1.f); // 1: the lower bone
        if (i % 2) weights[i] = {{1, 0, 0, 0}, {t, 1 - t, 0, 0}};
        else weights[i] = {{0, 1, 0, 0}, {1 - t, t, 0, 0}};
    }
    auto* skin = skinObj->AddComponent<eng::anim::SkinnedMesh>();
    std::string error;
    ASSERT_TRUE(skin->Bind(root->transform(), rest, {"upper", "lower"}, weights, &error)) << error;
    auto* r = skinObj->GetComponent<eng::MeshRenderer>();
    auto look = std::make_shared<eng::Material>("Diffuse");
    look->SetColor({0.9f, 0.8f, 0.6f, 1});
    look->SetMainTexture(eng::Texture::Load("Uniform/UniformFootball_Brazil"));
    r->SetSharedMaterial(look);
    r->castShadows = false;

    lower->transform().SetLocalRotation(glm::angleAxis(glm::radians(70.0f), glm::normalize(Vec3(0.2f, 0.3f, 1))));
    upper->transform().SetLocalRotation(glm::angleAxis(glm::radians(-25.0f), Vec3(1, 0, 0)));
    w.Frame(1 / 60.f);
    w.Frame(1 / 60.f);
    ASSERT_TRUE(r->pose()) << "drawn bent by its pose";
    const std::vector<uint8_t> gpu = eng::gl::ReadPixels(0, 0, W, H);

    // The same pose skinned on the CPU, drawn as it stands.
    skin->Deform();
    ASSERT_TRUE(skin->mesh());
    r->mesh = skin->mesh();
    r->skin.reset();
    w.Frame(1 / 60.f);
    const std::vector<uint8_t> cpu = eng::gl::ReadPixels(0, 0, W, H);
    ASSERT_EQ(gpu.size(), cpu.size());
    size_t covered = 0, differ = 0;
    for (size_t i = 0; i < cpu.size(); i += 4) {
        const bool armHere = cpu[i] > 40 || cpu[i + 1] > 40;
        covered += armHere;
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(gpu[i + c]) - int(cpu[i + c])) > 8) {
                ++differ;
                break;
            }
    }
    EXPECT_GT(covered, size_t(W * H / 40)) << "the arm is in the picture";
    EXPECT_LT(differ, covered / 50 + 4) << "of " << covered << " pixels of the arm";
}

} // namespace
