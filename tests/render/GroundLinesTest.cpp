// The pitch's lines far away: the centre circle seen from 28 m off at a kicker's eye height, as
// the ground is drawn (two levels blended, several samples along the slant where GL can).
// Its edges are soft (values between the grass and the line, not a step), the line still
// stands out and runs on unbroken; moving the eye a hand's width changes the crop little
// (no shimmer).
#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include <algorithm>

namespace {

using eng::Vec3;

float Lum(const uint8_t* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

TEST(GroundLines, TheCentreCircleFarAwayIsSmoothAndSteady) {
    rendertest::GLWorld g;
    const int W = 540, H = 960;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    auto* camObj = w.CreateObject("Camera");
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->fieldOfView = 40;
    cam->backgroundColor = {0.45f, 0.65f, 0.9f, 1};
    auto* pitch = w.CreateObject("Pitch");
    pitch->transform().SetPosition({0, 0, -28});
    auto* r = pitch->AddComponent<eng::MeshRenderer>();
    r->mesh = eng::Mesh::Plane(70, 70);
    auto m = std::make_shared<eng::Material>("Diffuse");
    auto tex = eng::Texture::Load("Textures/pitch");
    ASSERT_NE(tex, nullptr);
    tex->filter = eng::Texture::Filter::Trilinear; // as the match draws its ground
    m->SetMainTexture(tex);
    r->SetSharedMaterial(m);
    const Vec3 centre(0, 0, -52.5f);
    auto shoot = [&](float dz) {
        camObj->transform().SetPosition({0, 2.5f, -25 + dz}); // a kicker's eye, 28 m off
        camObj->transform().LookAt(centre);
        w.Frame(1 / 60.f);
        return eng::gl::ReadPixels(0, 0, W, H);
    };
    const std::vector<uint8_t> a = shoot(0);
    std::string err;
    ASSERT_TRUE(eng::gl::SaveScreenshot(rendertest::OutputDir() + "/centre_circle.png", W, H, err)) << err;
    // The circle's part of the frame: between its nearest and farthest points, its sides.
    const eng::Vec2 near = eng::Vec2(cam->WorldToScreenPoint(centre + Vec3(0, 0, 9.15f)));
    const eng::Vec2 far = eng::Vec2(cam->WorldToScreenPoint(centre - Vec3(0, 0, 9.15f)));
    const eng::Vec2 side = eng::Vec2(cam->WorldToScreenPoint(centre + Vec3(9.15f, 0, 0)));
    const float half = std::abs(side.x - W / 2.f); // looking along -z, +x is on the left
    const int x0 = std::max(0, int(W / 2.f - half) - 4), x1 = std::min(W, int(W / 2.f + half) + 4);
    const int y0 = std::max(0, int(std::min(near.y, far.y)) - 4), y1 = std::min(H, int(std::max(near.y, far.y)) + 4);
    ASSERT_GT(y1 - y0, 8) << "the circle is not on the frame";
    ASSERT_GT(x1 - x0, 40);
    // Against the grass (the crop's median), the line's pixels: soft edges leave many of
    // them between the grass and the line's full white, and the line runs on unbroken
    // along the circle (an aliased thin line breaks into dashes).
    std::vector<float> lum;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) lum.push_back(Lum(&a[(size_t(y) * W + size_t(x)) * 4]));
    std::vector<float> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const float grass = sorted[sorted.size() / 2], peak = *std::max_element(lum.begin(), lum.end());
    ASSERT_GT(peak - grass, 40) << "the line is blurred into the grass";
    int mid = 0, full = 0, columns = 0, unbroken = 0;
    for (float l : lum) {
        mid += l > grass + 0.25f * (peak - grass) && l < grass + 0.75f * (peak - grass);
        full += l >= grass + 0.75f * (peak - grass);
    }
    for (int x = x0 + 8; x < x1 - 8; ++x) {
        float top = 0;
        for (int y = y0; y < y1; ++y) top = std::max(top, Lum(&a[(size_t(y) * W + size_t(x)) * 4]));
        ++columns;
        unbroken += top > grass + 0.2f * (peak - grass);
    }
    EXPECT_GT(full, 10) << "the circle's line was not found";
    EXPECT_GT(mid * 2, full) << mid << " pixels between grass and line beside " << full << " of the line: its edges are stepped";
    EXPECT_GT(unbroken * 10, columns * 9) << unbroken << " of " << columns << " columns show the line: it breaks up";
    // Seen this flat, a texture sampled as if square-on (one level for the steepest slant)
    // smears the line into the grass: with samples along the slant it keeps its white
    // (about 400 such pixels here; 200 without).
    if (eng::gl::MaxAnisotropy() > 1) {
        EXPECT_GT(full, 300) << "the far line is smeared into the grass";
    }
    // A step of 5 cm towards it: the crop changes little (a shimmering line flips pixels).
    const std::vector<uint8_t> b = shoot(-0.05f);
    double diff = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) diff += std::abs(Lum(&a[(size_t(y) * W + size_t(x)) * 4]) - Lum(&b[(size_t(y) * W + size_t(x)) * 4]));
    EXPECT_LT(diff / n, 6.0) << "the lines shimmer as the eye moves";
}

} // namespace
