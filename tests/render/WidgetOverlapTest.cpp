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
#include "match/MatchFlow.h"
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
// Anything fainter than this counts as not drawn, for texts and for panels alike, so an item that
// is almost faded out causes no fault.
constexpr float kShowsThrough = 0.05f;

// Half a pixel of slack on each edge absorbs rounding in the layout: a panel from 0 to 100 still
// contains a text that ends at 100.5, but not one that ends at 101.
bool Contains(const Item& outer, const Item& in) {
    return in.x >= outer.x - 0.5f && in.y >= outer.y - 0.5f && in.x + in.w <= outer.x + outer.w + 0.5f &&
           in.y + in.h <= outer.y + outer.h + 0.5f;
}
// Gives the shared area in square pixels, or 0 when the boxes are apart or only touch. Both sides
// have to be tested before multiplying: with w = -10 and h = -5 the product would be +50 and two
// distant boxes would seem to overlap.
float Overlap(const Item& a, const Item& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// What is wrong with one drawn frame, one line per fault.
std::vector<std::string> LayoutFaults(const std::vector<Item>& items) {
    std::vector<std::string> faults;
    // The list is taken to be in draw order, so only items after i can cover it. One single panel
    // has to cover the whole text; two panels that each hide half of it do not count.
    auto hidden = [&](size_t i) {
        for (size_t k = i + 1; k < items.size(); ++k)
            if (items[k].text.empty() && items[k].alpha >= kOpaque && Contains(items[k], items[i])) return true;
        return false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        // Hidden and faded texts are left out of all the checks below, the word-break ones
        // included, since the player cannot see them.
        if (a.text.empty() || a.alpha < kShowsThrough || hidden(i)) continue;
        if (a.brokenWord) faults.push_back(fmt::format("'{}' ({}) cuts a word", a.text, a.object));
        if (a.squeezed || a.wrapped)
            faults.push_back(fmt::format("'{}' ({}) wraps against its edges", a.text, a.object));
        // Starting at i + 1 looks at each pair once, so two overlapping texts give one fault, not
        // two. It also means that a panel drawn before a text is its background and is not
        // reported.
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            // Up to one square pixel of overlap is taken as rounding between neighbours.
            if (Overlap(a, b) <= 1) continue;
            if (!b.text.empty()) {
                if (b.alpha >= kShowsThrough && !hidden(j))
                    faults.push_back(fmt::format("'{}' ({}) overlaps '{}' ({})", a.text, a.object, b.text, b.object));
            } else if (b.alpha >= kShowsThrough) {
                // A panel over a text: it must hide it whole, or leave it alone.
                if (!Contains(b, a) || b.alpha < kOpaque)
                    faults.push_back(fmt::format("'{}' ({}) shows under {} (alpha {:.2f})", a.text, a.object, b.object,
                                                 b.alpha));
            }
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

class Overlaps : public ::testing::TestWithParam<std::pair<int, int>> {};

// The window is set to the size eng::Screen reports before every frame, so it follows if that size
// changes between frames.
void Frames(eng::World& w, rendertest::GLWorld& g, int n) {
    for (int i = 0; i < n; ++i) {
        g.window->Resize(eng::Screen::width(), eng::Screen::height());
        w.Frame(1 / 60.f);
    }
}
// Adding 0.5 rounds to the nearest frame: 1.2 s gives 72 frames. Plain truncation would lose a
// frame whenever the float product falls just below a whole number.
void Seconds(eng::World& w, rendertest::GLWorld& g, float s) { Frames(w, g, int(s * 60 + 0.5f)); }
// An operation that cannot be called fails the test under its own name, but the walk goes on to
// the remaining screens.
void Call(eng::World& w, const std::string& op, eng::OpArg a = {}) {
    EXPECT_TRUE(w.operations().Call(op, a)) << op;
}

TEST_P(Overlaps, NoTwoVisibleTextsOverlapOnAnyScreen) {
    const auto [W, H] = GetParam();
    rendertest::GLWorld g;
    if (!g.Open(W, H)) GTEST_SKIP() << "no GL window here: " << g.error;
    eng::World& w = *g.world;
    w.SetService(std::make_unique<eng::PrefStore>(":memory:"));
    w.AddSystem(std::make_unique<eng::InputSystem>());
    w.AddSystem(std::make_unique<eng::ui::UISystem>());
    w.log().SetMuted(true);
    RegisterScenes(w);
    g.ui->SetRecordItems(true);

    // These helpers build steps that run later, so they capture the pointer by value; it stays
    // valid because they are given string literals.
    auto menu = [](const char* op) { return [op](eng::World& w) { Call(w, std::string("MainmenuHandler.") + op); }; };
    auto flow = [](const char* op) { return [op](eng::World& w) { Call(w, std::string("ModeHandler.") + op); }; };
    auto scene = [](const char* name) { return [name](eng::World& w) { w.LoadScene(name); }; };
    // Do not reorder or drop entries lightly. The store step, for example, first returns to the
    // main menu and closes the settings panel opened two entries earlier, and the players step
    // closes the store.
    const std::vector<Screen> screens = {
        {"menu-main", [](eng::World& w) { w.LoadSceneNow("MainMenu"); }},
        {"menu-exit", menu("Exit_State")},
        {"menu-settings", menu("Setting_State")},
        {"menu-store", [](eng::World& w) { Call(w, "MainmenuHandler.MainMenu_State"); Call(w, "MainmenuHandler.SettingPanelClose"); Call(w, "MainmenuHandler.Store"); }},
        {"menu-players", [](eng::World& w) { Call(w, "MainmenuHandler.StoreClose"); Call(w, "MainmenuHandler.VehicleSelection_State"); }},
        {"menu-player-locked", menu("RightVehicleSelection")},
        {"menu-outfit", [](eng::World& w) { Call(w, "MainmenuHandler.Suiting_Click"); Call(w, "MainmenuHandler.Shirt_Click"); }},
        {"menu-ball", menu("Football_Click")},
        {"menu-modes", menu("ModeSelection_Sate")},
        {"menu-levels", [](eng::World& w) { Call(w, "MainmenuHandler.SelectMode", 0); }},
        {"menu-loading", [](eng::World& w) { Call(w, "MainmenuHandler.SelectLevels", 9); }},
        {"match", scene("2.ShootWall")},
        {"match-goal", [](eng::World&) { MatchFlow::GoalAudio(); }},
        {"match-miss", [](eng::World&) { MatchFlow::MissGoalAudio(); }},
        {"match-pictures", [](eng::World&) {}}, // every goal and miss picture, one by one
        {"match-pause", flow("PauseGame")},                  // its overlay first
        {"match-paused", [](eng::World&) {}},
        {"match-fail", flow("FailGame")},
        {"match-won", [](eng::World& w) { w.LoadScene("2.ShootWall"); }},
        {"match-tools", [](eng::World& w) { DevTools::SetShown(true); w.LoadScene("2.ShootWall"); }},
        {"match-tools-pictures", [](eng::World&) {}},
        {"match-tuning", [](eng::World& w) { Call(w, "DebugPanels.ToggleDebugPanels"); }},
        {"duel-tools", scene("Duel")},
        {"duel", [](eng::World& w) { DevTools::SetShown(false); w.LoadScene("Duel"); }},
        {"keeper", scene("Keeper")},
        {"demo", scene("Demo")},
    };
    std::vector<std::string> all;
    // A failed ASSERT returns from the test at once, so the tools are switched off by a
    // destructor; otherwise the static setting would carry over into later tests.
    struct ToolsOffAfter { ~ToolsOffAfter() { DevTools::SetShown(false); } } toolsOff;
    for (const Screen& s : screens) {
        const std::string name = s.name;
        if (name == "match-miss" || name == "match-tuning") Seconds(w, g, 1.2f); // the goal's picture goes first
        s.show(w);
        Seconds(w, g, 1.0f);
        // An entry with an empty step is the previous screen seen later: match-pause is checked
        // after 60 frames, match-paused after 330 more, which are 60 from the line above and 270
        // from here.
        if (name == "menu-modes" || name == "match-paused") Seconds(w, g, 4.5f); // the overlays go
        // The scene has had a second to load, so the win can be called on its handler directly;
        // two more frames draw the result before it is checked.
        if (name == "match-won")
            if (ModeHandler* f = ModeHandler::instance.get()) { f->Rewardworking(); Frames(w, g, 2); }
        if (name == "match-fail") Frames(w, g, 2);
        const std::string tag = fmt::format("{}x{}", W, H);
        if (name.find("pictures") != std::string::npos) {
            // The announcements are drawn at random: each one in turn, over the screen as it is.
            for (const char* list : {"GoalImage", "MissImage"})
                for (int i = 0; i < 3; ++i) {
                    // The pictures are normally inactive, so the lookup must include inactive
                    // objects. Each is switched off again before the next one, or two pictures
                    // would be reported as overlapping each other.
                    eng::SceneObject* pic = w.FindIncludingInactive(fmt::format("{}{}", list, i));
                    ASSERT_NE(pic, nullptr);
                    pic->SetActive(true);
                    Frames(w, g, 1);
                    for (const std::string& f : LayoutFaults(g.ui->drawnItems()))
                        all.push_back(fmt::format("{} {}{}: {}", name, list, i, f));
                    pic->SetActive(false);
                }
            continue;
        }
        std::string err;
        eng::gl::SaveScreenshot(rendertest::OutputDir() + "/overlap-" + name + "-" + tag + ".png", eng::Screen::width(),
                                eng::Screen::height(), err);
        // An empty list would give no faults and pass, so it is refused here.
        ASSERT_FALSE(g.ui->drawnItems().empty()) << name;
        for (const std::string& f : LayoutFaults(g.ui->drawnItems())) all.push_back(name + ": " + f);
    }
    DevTools::SetShown(false);
    // The time scale is global and the walk has paused the match, so it is set back for the tests
    // that follow.
    eng::Time::SetTimeScale(1);
    std::string report;
    for (auto& f : all) report += "\n  " + f;
    // Faults are collected over all screens and reported together, so one run shows the complete
    // list for this size.
    EXPECT_TRUE(all.empty()) << W << "x" << H << ":" << report;
}

// The first two sizes share the 9:16 shape at different resolutions; the third is taller. The
// generated names, such as 540x960, hold only letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, Overlaps,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 1920),
                                           std::make_pair(540, 1170)),
                         [](const auto& info) { return fmt::format("{}x{}", info.param.first, info.param.second); });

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

// The check itself: overlapping texts and a see-through panel over a text are faults,
// a text under an opaque panel is not.
TEST(OverlapCheck, FindsOverlapsAndSeeThroughPanels) {
    // An item with a text counts as a text and one with an empty text as a panel; these helpers
    // differ in just that, besides size and alpha.
    auto text = [](const char* n, float x, float y) { return Item{n, n, x, y, 100, 40, 1}; };
    auto panel = [](const char* n, float alpha) { return Item{n, {}, 0, 0, 1000, 1000, alpha}; };
    // The boxes share 50 by 20 = 1000 square pixels, which makes a single fault for the pair.
    EXPECT_EQ(LayoutFaults({text("a", 0, 0), text("b", 50, 20)}).size(), 1u);
    EXPECT_TRUE(LayoutFaults({text("a", 0, 0), text("b", 100, 0)}).empty()) << "touching edges";
    EXPECT_TRUE(LayoutFaults({text("a", 0, 0), panel("p", 1), text("b", 50, 20)}).empty());
    // Only "a" is at fault: the panel covers it but lets it show. "b" is drawn after the panel, so
    // the panel is merely its background.
    EXPECT_EQ(LayoutFaults({text("a", 0, 0), panel("p", 0.6f), text("b", 500, 500)}).size(), 1u);
    Item cut = text("c", 0, 0);
    cut.brokenWord = true;
    EXPECT_EQ(LayoutFaults({cut}).size(), 1u);
    Item wrapped = text("w", 0, 0);
    wrapped.wrapped = true;
    EXPECT_EQ(LayoutFaults({wrapped}).size(), 1u);
}

} // namespace
