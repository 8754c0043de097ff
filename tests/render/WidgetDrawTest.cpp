// The UI drawing: panels and images, button states, slider fill, toggle mark,
// text placement and scroll clipping, checked in the drawn frame.
#include "RenderFixture.h"
#include "engine/ui/Build.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

Vec3 At(Vec2 p, int r = 2) { return eng::gl::AverageColor(int(p.x) - r, int(p.y) - r, 2 * r + 1, 2 * r + 1); }

TEST(WidgetDraw, PanelsControlsAndTexts) {
    rendertest::GLWorld g;
    if (!g.Open(540, 960)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    using namespace eng::ui;
    eng::SceneObject* canvas = MakeCanvas(w, "Canvas", {1080, 1920});
    eng::SceneObject* bg = MakePanel(canvas, "Background", {0.1f, 0.1f, 0.3f, 1});
    Button* on = MakeButton(bg, "Play", "Test.Play", {}, "Play", Box{{0.5f, 0.8f}, {0, 0}, {500, 160}}, {0.9f, 0.1f, 0.1f, 1});
    Button* off = MakeButton(bg, "Locked", "Test.Locked", {}, "", Box{{0.5f, 0.6f}, {0, 0}, {500, 160}}, {0.9f, 0.1f, 0.1f, 1});
    off->interactable = false;
    Slider* slider = MakeSlider(bg, "Power", "Test.Power", Box{{0.5f, 0.4f}, {0, 0}, {800, 60}}, 0, 10, 7.5f);
    Toggle* toggle = MakeToggle(bg, "Sound", "Test.Sound", Box{{0.5f, 0.25f}, {0, 0}, {400, 120}}, true);
    MakeImage(bg, "Coin", Box{{0.2f, 0.1f}, {0, 0}, {150, 150}}, {1, 1, 1, 1}, "UI/coin");
    // A hidden panel draws nothing.
    eng::SceneObject* hidden = MakePanel(canvas, "Hidden", {0, 1, 0, 1});
    hidden->SetActive(false);
    // A second canvas with a higher sort order draws on top.
    eng::SceneObject* top = MakeCanvas(w, "Top", {1080, 1920}, 5);
    MakeImage(top, "Badge", Box{{0.8f, 0.1f}, {0, 0}, {150, 150}}, {1, 1, 0, 1});
    eng::SceneObject* under = MakeCanvas(w, "Under", {1080, 1920}, -5);
    MakeImage(under, "Covered", Box{{0.8f, 0.1f}, {0, 0}, {150, 150}}, {0, 1, 1, 1});
    w.Frame(1 / 60.f);
    std::string err;
    ASSERT_TRUE(eng::gl::SaveScreenshot(rendertest::OutputDir() + "/widgets.png", 540, 960, err)) << err;

    auto rectOf = [](eng::Component* c) { return c->object().GetComponent<Widget>()->screenRect(); };
    // Enabled button: its colour, with a readable label in the middle.
    Vec3 edge = At(rectOf(on).center() + Vec2(-100, 0));
    EXPECT_GT(edge.x, 150);
    EXPECT_LT(edge.y, 60);
    Vec3 label = eng::gl::AverageColor(int(rectOf(on).center().x) - 40, int(rectOf(on).center().y) - 10, 80, 20);
    EXPECT_GT(label.y, edge.y + 30) << "label not drawn over the button";
    // Not interactable: greyed (darker than the enabled one).
    Vec3 dim = At(rectOf(off).center());
    EXPECT_LT(dim.x, edge.x - 40);
    // Slider filled to 75 %: fill colour left of the handle, track right of it.
    eng::ui::Rect sr = rectOf(slider);
    Vec3 filled = At({sr.x + sr.w * 0.4f, sr.center().y});
    Vec3 track = At({sr.x + sr.w * 0.9f, sr.center().y});
    EXPECT_GT(filled.z, track.z + 60);
    // Toggle on: its switch at the right end shows green.
    eng::ui::Rect tr = rectOf(toggle);
    Vec3 mark = At({tr.x + tr.w - tr.h * 0.9f, tr.center().y});
    EXPECT_GT(mark.y, mark.x + 50);
    // The coin image is drawn from its texture (gold), not as a white box.
    Vec3 coin = At(w.Find("Coin")->GetComponent<Widget>()->screenRect().center(), 3);
    EXPECT_GT(coin.x, 150);
    EXPECT_LT(coin.z, 120);
    // Sort order: the yellow badge covers the cyan one; the hidden panel is not drawn.
    Vec3 badge = At(w.Find("Badge")->GetComponent<Widget>()->screenRect().center());
    EXPECT_GT(badge.x, 200);
    EXPECT_LT(badge.z, 60);
    Vec3 back = At({20, 940});
    EXPECT_LT(back.y, 60) << "hidden panel drawn";
    EXPECT_GT(g.ui->drawnWidgets(), 8);
}

} // namespace
