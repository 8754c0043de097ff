// Every menu and match screen as a player sees it, drawn in a real window at three
// phone sizes: no two visible texts may lie over each other, no text may be drawn
// under a panel that lets it show through, and no word may be cut by its box.  A
// text under an opaque panel drawn later is hidden and does not count.  The
// screenshots are kept as test outputs beside the other render checks.
#include "RenderFixture.h"
#include "ads/AdsSetup.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include "flow/MainmenuHandler.h"
#include "flow/ModeHandler.h"
#include "match/DevTools.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/MatchFlow.h"
#include "match/SimpleMatchLogic.h"
#include "engine/ui/Widget.h"
#include "engine/core/Platform.h"
#include <fmt/format.h>
#include <functional>

// Steps the real scenes through a chain of menu and match screens and judges the list of items the
// UI records while drawing, not the pixels. Frames and Seconds drive the world at 60 frames a
// second, Call triggers the same named operations throughout, and LayoutFaults turns a recorded
// list into one line of text per fault. The screens form a sequence in which a step starts from
// the state the step before it left, so their order matters. A separate test lays an ad over the
// paused match, and the last one feeds LayoutFaults hand-made items so that the rules can be
// checked without a window.
void RegisterScenes(eng::World&);

namespace {

using Item = eng::ui::ImGuiDrawer::DrawnItem;
constexpr float kOpaque = 0.99f;  // an image this opaque hides what is under it; any less shows it
constexpr float kShowsThrough = 0.05f;
constexpr float kGap = 2;         // pixels a text keeps from any box it is not on

bool Contains(const Item& outer, const Item& in, float margin = -0.5f) {
    return in.x >= outer.x + margin && in.y >= outer.y + margin && in.x + in.w <= outer.x + outer.w - margin &&
           in.y + in.h <= outer.y + outer.h - margin;
}
float Overlap(const Item& a, const Item& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
// Distance between two rectangles (0 when they touch or overlap).
float Apart(const Item& a, const Item& b) {
    const float dx = std::max({0.f, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const float dy = std::max({0.f, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    return std::max(dx, dy);
}
bool Near(float a, float b) { return std::abs(a - b) <= 1.01f; }
// Pieces of a celebration fly over everything for a moment by design.
bool Decoration(const Item& i) { return i.object == "Confetti" || i.object == "SpinnerDot"; }

struct Rules {
    eng::ui::Rect safe{0, 0, 1e9f, 1e9f}; ///< where controls and texts must lie
    float minControl = 0;                 ///< shortest side of a control, pixels (0: not checked)
    bool rows = true;                     ///< one size and one baseline per row of controls
};

// What is wrong with one drawn frame, one line per fault.
std::vector<std::string> LayoutFaults(const std::vector<Item>& items, const Rules& rules = {}) {
    std::vector<std::string> faults;
    auto hidden = [&](size_t i) {
        for (size_t k = i + 1; k < items.size(); ++k) {
            const Item& o = items[k];
            if (!o.text.empty() || Decoration(o)) continue;
            if (o.alpha >= kOpaque && Contains(o, items[i])) return true;
            if (o.scrim && o.alpha >= 0.5f && Contains(o, items[i])) return true; // behind a veil: background
        }
        return false;
    };
    std::vector<bool> hid(items.size());
    for (size_t i = 0; i < items.size(); ++i) hid[i] = hidden(i);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.text.empty() || a.alpha < kShowsThrough || hid[i]) continue;
        if (a.brokenWord) faults.push_back(fmt::format("'{}' ({}) cuts a word", a.text, a.object));
        if (a.squeezed || a.wrapped)
            faults.push_back(fmt::format("'{}' ({}) wraps against its edges", a.text, a.object));
        for (size_t j = 0; j < items.size(); ++j) {
            const Item& b = items[j];
            if (j == i || b.alpha < kShowsThrough || hid[j] || Decoration(b)) continue;
            if (!b.text.empty()) {
                if (j > i && Overlap(a, b) > 1)
                    faults.push_back(fmt::format("'{}' ({}) overlaps '{}' ({})", a.text, a.object, b.text, b.object));
                continue;
            }
            if (b.scrim || b.stretched) continue;
            if (j > i && b.alpha < kOpaque && Overlap(a, b) > 1 && !(b.isControl && b.control == a.control)) {
                faults.push_back(fmt::format("'{}' ({}) shows under {} (alpha {:.2f})", a.text, a.object, b.object, b.alpha));
                continue;
            }
            if (b.isControl && b.control == a.control) continue; // its own button's face
            // A box the text lies on keeps a margin round it; any other box keeps clear of it.
            if (Contains(b, a)) {
                if (!Contains(b, a, kGap))
                    faults.push_back(fmt::format("'{}' ({}) touches the edge of {}", a.text, a.object, b.object));
            } else if (Apart(a, b) < kGap && !(j > i && b.alpha >= kOpaque && Contains(b, a))) {
                faults.push_back(fmt::format("'{}' ({}) touches {}", a.text, a.object, b.object));
            }
        }
    }
    // Controls: one size and one baseline per row, inside the safe area, thumb-sized.
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (hid[i] || a.alpha < kShowsThrough || Decoration(a)) continue;
        const bool placed = a.isControl || (!a.text.empty());
        if (placed && !a.stretched && !a.scrim) {
            const auto& s = rules.safe;
            if (a.x < s.x - 0.5f || a.y < s.y - 0.5f || a.x + a.w > s.x + s.w + 0.5f || a.y + a.h > s.y + s.h + 0.5f)
                faults.push_back(fmt::format("{} '{}' lies outside the safe area", a.object, a.text));
        }
        if (!a.isControl || !rules.rows) continue;
        if (rules.minControl > 0 && (a.w < rules.minControl - 0.5f || a.h < rules.minControl - 0.5f))
            faults.push_back(fmt::format("{} is {:.0f}x{:.0f}, under {:.0f} on a side", a.object, a.w, a.h, rules.minControl));
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            if (!b.isControl || hid[j] || b.parent != a.parent || b.alpha < kShowsThrough) continue;
            // Side by side and near each other (a gap under the wider one's width): one row.
            const float gap = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
            const bool sideBySide = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > 0 && gap >= -0.5f &&
                                    gap < std::max(a.w, b.w);
            if (Overlap(a, b) > 1 && !Contains(a, b) && !Contains(b, a))
                faults.push_back(fmt::format("{} and {} lie over each other", a.object, b.object));
            if (!sideBySide) continue;
            if (!Near(a.w, b.w) || !Near(a.h, b.h))
                faults.push_back(fmt::format("{} ({:.0f}x{:.0f}) and {} ({:.0f}x{:.0f}) share a row in two sizes", a.object,
                                             a.w, a.h, b.object, b.w, b.h));
            else if (!Near(a.y, b.y))
                faults.push_back(fmt::format("{} and {} share a row on two baselines", a.object, b.object));
        }
    }
    return faults;
}

// The name does more than label the output: it goes into the screenshot's file name, and the loop
// in the test compares it to choose extra waits and steps. Renaming a screen means changing those
// comparisons too.
struct Screen {
    const char* name;
    std::function<void(eng::World&)> show; // from the screen before it
};

struct Size {
    int w, h;
    bool phone; // laid out for a phone in points: thumb-sized controls, a notch and a home bar
};
class Overlaps : public ::testing::TestWithParam<Size> {};

// A phone's notch and home bar (points), turned with the screen.
constexpr float kNotch = 47, kHomeBar = 34;
void SetPhoneInsets(eng::World& w, bool phone) {
    eng::SafeInsets in;
    if (phone) {
        if (eng::Screen::orientation() == eng::Orientation::Portrait) in = {0, 0, kNotch, kHomeBar};
        else in = {kNotch, kNotch, 0, kHomeBar * 0.6f};
    }
    w.platform().safeInsets = in;
}

bool g_phone = false;
void Frames(eng::World& w, rendertest::GLWorld&, int n) {
    for (int i = 0; i < n; ++i) {
        SetPhoneInsets(w, g_phone);
        w.Frame(1 / 60.f);
    }
}
void Seconds(eng::World& w, rendertest::GLWorld& g, float s) { Frames(w, g, int(s * 60 + 0.5f)); }
void Call(eng::World& w, const std::string& op, eng::OpArg a = {}) {
    EXPECT_TRUE(w.operations().Call(op, a)) << op;
}

TEST_P(Overlaps, EveryScreenIsLaidOutCleanly) {
    const auto [W, H, phone] = GetParam();
    rendertest::GLWorld g;
    // A square window holds the screen in both orientations (the menu is landscape), drawn
    // from its bottom-left corner: a window may not grow once it is made.
    if (!g.Open(std::max(W, H), std::max(W, H))) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    w.platform().portraitWidth = W;
    w.platform().portraitHeight = H;
    g_phone = phone;
    w.SetService(std::make_unique<eng::PrefStore>(":memory:"));
    w.AddSystem(std::make_unique<eng::InputSystem>());
    w.AddSystem(std::make_unique<eng::ui::UISystem>());
    w.log().SetMuted(true);
    RegisterScenes(w);
    g.ui->SetRecordItems(true);
    // Some progress, so the level tiles show their stars and locks side by side.
    eng::Prefs::SetInt("FreeKickUnlock", 3);
    eng::Prefs::SetInt("FreeKickLevelStars0", 3);
    eng::Prefs::SetInt("FreeKickLevelStars1", 2);
    eng::Prefs::SetInt("FreeKickLevelStars2", 1);

    auto menu = [](const char* op) { return [op](eng::World& w) { Call(w, std::string("MainmenuHandler.") + op); }; };
    auto flow = [](const char* op) { return [op](eng::World& w) { Call(w, std::string("ModeHandler.") + op); }; };
    auto scene = [](const char* name) { return [name](eng::World& w) { w.LoadScene(name); }; };
    auto kick = [](bool goal) { return [goal](eng::World&) { GoalDetermine::EventFinishShoot(goal, goal ? Area::Normal : Area::None); }; };
    const std::vector<Screen> screens = {
        {"splash-consent", [](eng::World& w) { w.LoadSceneNow("Splash"); }},
        {"splash", [](eng::World& w) { Call(w, "SplashScreenHandler.OnAcceptButton"); }},
        {"menu-main", [](eng::World& w) { w.LoadSceneNow("MainMenu"); }},
        {"menu-exit", menu("Exit_State")},
        {"menu-settings", menu("Setting_State")},
        {"menu-store", [](eng::World& w) { Call(w, "MainmenuHandler.MainMenu_State"); Call(w, "MainmenuHandler.SettingPanelClose"); Call(w, "MainmenuHandler.Store"); }},
        {"menu-players", [](eng::World& w) { Call(w, "MainmenuHandler.StoreClose"); Call(w, "MainmenuHandler.VehicleSelection_State"); }},
        {"menu-player-locked", menu("RightVehicleSelection")},
        {"menu-outfit", [](eng::World& w) { Call(w, "MainmenuHandler.Suiting_Click"); Call(w, "MainmenuHandler.Shirt_Click"); }},
        {"menu-ball", menu("Football_Click")},
        {"menu-modes-loading", menu("ModeSelection_Sate")}, // its overlay first
        {"menu-modes", [](eng::World&) {}},
        {"menu-levels", [](eng::World& w) { Call(w, "MainmenuHandler.SelectMode", 0); }},
        {"menu-loading", [](eng::World& w) { Call(w, "MainmenuHandler.SelectLevels", 9); }},
        {"match", scene("2.ShootWall")},
        {"match-goal", [](eng::World&) { MatchFlow::GoalAudio(); }},
        {"match-miss", [](eng::World&) { MatchFlow::MissGoalAudio(); }},
        {"match-pictures", [](eng::World&) {}}, // every goal and miss picture, one by one
        {"match-pause", flow("PauseGame")},                  // its overlay first
        {"match-paused", [](eng::World&) {}},
        {"match-fail", flow("FailGame")},
        {"match-winning", [](eng::World& w) { w.LoadScene("2.ShootWall"); }},
        {"match-won", [](eng::World&) {}},
        {"match-tools", [](eng::World& w) { DevTools::SetShown(true); w.LoadScene("2.ShootWall"); }},
        {"match-tools-pictures", [](eng::World&) {}},
        {"match-tuning", [](eng::World& w) { Call(w, "DebugPanels.ToggleDebugPanels"); }},
        {"duel-tools", scene("Duel")},
        {"duel", [](eng::World& w) { DevTools::SetShown(false); w.LoadScene("Duel"); }},
        {"duel-keep", kick(true)},
        {"duel-result", [](eng::World& w) { if (auto* l = w.FindComponent<SimpleMatchLogic>()) l->Finalize(); }},
        {"keeper", scene("Keeper")},
        {"keeper-saved", [](eng::World&) { GoalKeeper::EventBallHitGK(); GoalDetermine::EventFinishShoot(false, Area::None); }},
        {"demo", scene("Demo")},
    };
    std::vector<std::string> all;
    struct ToolsOffAfter { ~ToolsOffAfter() { DevTools::SetShown(false); } } toolsOff;
    for (const Screen& s : screens) {
        const std::string name = s.name;
        if (name == "match-miss" || name == "match-tuning") Seconds(w, g, 1.2f); // the goal's picture goes first
        s.show(w);
        Seconds(w, g, name == "duel-keep" ? 2.2f : name == "keeper-saved" ? 0.3f : 1.0f);
        if (name == "menu-modes" || name == "match-paused") Seconds(w, g, 4.5f); // the overlays go
        if (name == "match-winning")
            if (ModeHandler* f = ModeHandler::instance.get()) { f->Loadingpannel->SetActive(true); Frames(w, g, 2); }
        if (name == "match-won")
            if (ModeHandler* f = ModeHandler::instance.get()) { f->Rewardworking(); Seconds(w, g, 2.5f); }
        if (name == "match-fail") Frames(w, g, 2);
        const std::string tag = fmt::format("{}x{}", W, H);
        Rules rules;
        rules.rows = name.find("tool") == std::string::npos && name.find("tuning") == std::string::npos;
        if (name.find("tool") == std::string::npos && name.find("tuning") == std::string::npos) {
            // The testers' tools are laid out for the desktop; everything a player meets is checked whole.
            rules.safe = eng::ui::SafeArea();
            if (phone) rules.minControl = 44 * eng::Screen::pixelsPerPoint();
        }
        if (name.find("pictures") != std::string::npos) {
            // The announcements are drawn at random: each one in turn, over the screen as it is.
            for (const char* list : {"GoalImage", "MissImage"})
                for (int i = 0; i < 3; ++i) {
                    eng::SceneObject* pic = w.FindIncludingInactive(fmt::format("{}{}", list, i));
                    ASSERT_NE(pic, nullptr);
                    pic->SetActive(true);
                    Frames(w, g, 1);
                    for (const std::string& f : LayoutFaults(g.ui->drawnItems(), rules))
                        all.push_back(fmt::format("{} {}{}: {}", name, list, i, f));
                    pic->SetActive(false);
                }
            continue;
        }
        std::string err;
        eng::gl::SaveScreenshot(rendertest::OutputDir() + "/screen-" + name + "-" + tag + ".png", eng::Screen::width(),
                                eng::Screen::height(), err);
        ASSERT_FALSE(g.ui->drawnItems().empty()) << name;
        for (const std::string& f : LayoutFaults(g.ui->drawnItems(), rules)) all.push_back(name + ": " + f);
    }
    DevTools::SetShown(false);
    eng::Time::SetTimeScale(1);
    std::string report;
    for (auto& f : all) report += "\n  " + f;
    EXPECT_TRUE(all.empty()) << W << "x" << H << ":" << report;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Overlaps,
                         ::testing::Values(Size{540, 960, false}, Size{1080, 1920, false}, Size{540, 1170, false},
                                           Size{390, 844, true}, Size{360, 800, true}),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.w, info.param.h); });

// A full-screen ad shown over the pause's loading overlay hides it whole.
TEST(Overlaps, AnAdOverThePausedMatchHidesWhatIsUnderIt) {
    rendertest::GLWorld g;
    if (!g.Open(540, 960)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    w.SetService(std::make_unique<eng::PrefStore>(":memory:"));
    w.AddSystem(std::make_unique<eng::InputSystem>());
    w.AddSystem(std::make_unique<eng::ui::UISystem>());
    w.log().SetMuted(true);
    InstallAds(w);
    CreateAdsManagerObject(w);
    RegisterScenes(w);
    g.ui->SetRecordItems(true);
    w.LoadSceneNow("MainMenu");
    Seconds(w, g, 1.0f);
    w.LoadScene("2.ShootWall");
    Seconds(w, g, 3.0f); // the level's interstitial loads
    Call(w, "ModeHandler.PauseGame");
    Seconds(w, g, 0.5f);
    eng::SceneObject* ad = w.Find("AdOverlayPanel");
    // Whether an ad is ready is not what this test checks, so its absence skips the test instead
    // of failing it.
    if (!ad) GTEST_SKIP() << "no interstitial was ready";
    std::string err;
    eng::gl::SaveScreenshot(rendertest::OutputDir() + "/overlap-match-pause-ad-540x960.png", eng::Screen::width(),
                            eng::Screen::height(), err);
    const std::vector<std::string> faults = LayoutFaults(g.ui->drawnItems());
    std::string report;
    for (auto& f : faults) report += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << report;
    eng::Time::SetTimeScale(1);
}

// The check itself: overlapping texts, a see-through panel over a text, a text touching
// another widget's box, two sizes or two baselines in a row of controls, a control out of
// the safe area or too small are faults; a text under an opaque panel or a veil is not.
TEST(OverlapCheck, FindsEachFault) {
    auto text = [](const char* n, float x, float y) { return Item{n, n, x, y, 100, 40, 1}; };
    auto panel = [](const char* n, float alpha) { return Item{n, {}, 0, 0, 1000, 1000, alpha}; };
    auto button = [](const char* n, float x, float y, float w, float h) {
        Item b{n, {}, x, y, w, h, 1};
        b.isControl = true;
        b.control = n;
        b.parent = "row";
        return b;
    };
    EXPECT_EQ(LayoutFaults({text("a", 0, 0), text("b", 50, 20)}).size(), 1u);
    EXPECT_TRUE(LayoutFaults({text("a", 0, 0), text("b", 100, 0)}).empty()) << "texts side by side";
    EXPECT_TRUE(LayoutFaults({text("a", 0, 0), panel("p", 1), text("b", 50, 20)}).empty());
    EXPECT_EQ(LayoutFaults({text("a", 0, 0), panel("p", 0.6f), text("b", 500, 500)}).size(), 1u);
    Item veil = panel("veil", 0.6f);
    veil.scrim = veil.stretched = true;
    EXPECT_TRUE(LayoutFaults({text("a", 0, 0), veil, text("b", 50, 20)}).empty()) << "a text behind a veil";
    Item cut = text("c", 0, 0);
    cut.brokenWord = true;
    EXPECT_EQ(LayoutFaults({cut}).size(), 1u);
    Item wrapped = text("w", 0, 0);
    wrapped.wrapped = true;
    EXPECT_EQ(LayoutFaults({wrapped}).size(), 1u);

    // A label that touches its switch (a part drawn on its own control's face).
    Item toggle = button("SetEffects", 0, 0, 400, 120);
    Item label = text("Effects", 40, 40);
    label.control = toggle.control;
    Item sw{"SetEffects/Switch", {}, 141, 30, 100, 60, 1};
    sw.part = true;
    sw.control = toggle.control;
    EXPECT_EQ(LayoutFaults({toggle, label, sw}).size(), 1u) << "touching";
    sw.x = 160;
    EXPECT_TRUE(LayoutFaults({toggle, label, sw}).empty()) << "clear of it";
    // A label on its own button is fine; another button's edge is not.
    Item own = text("Play", 10, 10);
    own.control = "Play";
    EXPECT_TRUE(LayoutFaults({button("Play", 0, 0, 120, 60), own}).empty());
    EXPECT_EQ(LayoutFaults({button("Play", 0, 0, 120, 60), button("Next", 101, 70, 120, 60), own}).size(), 0u);
    EXPECT_EQ(LayoutFaults({button("Next", 50, 45, 120, 60), own}).size(), 1u);

    // Rows of controls.
    EXPECT_TRUE(LayoutFaults({button("A", 0, 0, 200, 100), button("B", 300, 0, 200, 100)}).empty());
    EXPECT_EQ(LayoutFaults({button("A", 0, 0, 200, 100), button("B", 300, 0, 220, 100)}).size(), 1u) << "two sizes";
    EXPECT_EQ(LayoutFaults({button("A", 0, 0, 200, 100), button("B", 300, 20, 200, 100)}).size(), 1u) << "two baselines";
    EXPECT_TRUE(LayoutFaults({button("A", 0, 0, 200, 100), button("B", 0, 150, 300, 100)}).empty()) << "stacked";
    EXPECT_EQ(LayoutFaults({button("A", 0, 0, 200, 100), button("B", 0, 80, 300, 100)}).size(), 1u) << "one over the other";

    // The safe area and thumb-sized controls.
    Rules rules;
    rules.safe = {0, 40, 1000, 900};
    rules.minControl = 44;
    EXPECT_TRUE(LayoutFaults({button("A", 10, 100, 200, 100)}, rules).empty());
    EXPECT_EQ(LayoutFaults({button("A", 10, 10, 200, 100)}, rules).size(), 1u) << "under the home bar";
    EXPECT_EQ(LayoutFaults({text("t", 10, 920)}, rules).size(), 1u) << "under the notch";
    EXPECT_EQ(LayoutFaults({button("A", 10, 100, 200, 40)}, rules).size(), 1u) << "too thin for a thumb";
}

} // namespace
