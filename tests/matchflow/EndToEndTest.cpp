// The headless game from a fresh install, driven by a scripted session as a
// player would: consent, menu, player selection, mode 0, level 0, loading, the
// match, a kick by swipe that wins the level, the success panel and its coins,
// the next level with its goals needed, a pause, home, and a purchase.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
    std::vector<nlohmann::json> Dumps(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        const std::string tag = "DUMP " + kind + " ";
        for (auto& l : lines)
            if (l.rfind(tag, 0) == 0) out.push_back(nlohmann::json::parse(l.substr(tag.size())));
        return out;
    }
    bool Has(const std::string& line) const {
        for (auto& l : lines) if (l == line) return true;
        return false;
    }
};

GameRun RunSession(const std::string& session) {
    const auto dir = std::filesystem::temp_directory_path() / ("fk-flow-e2e-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto sessionPath = dir / "session.jsonl";
    std::ofstream(sessionPath) << session;
    const std::string cmd = std::string("'") + FK_FREEKICK_BIN + "' --headless --prefs '" +
                            (dir / "prefs.sqlite3").string() + "' --input '" + sessionPath.string() + "' 2>&1";
    GameRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::string out;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    run.status = pclose(p);
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) run.lines.push_back(l);
    std::filesystem::remove_all(dir);
    return run;
}

const nlohmann::json* Obj(const nlohmann::json& scene, const std::string& name) {
    for (auto& o : scene["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}
bool Active(const nlohmann::json& scene, const std::string& name) {
    const auto* o = Obj(scene, name);
    return o && (*o)["active"].get<bool>();
}
std::string TextOf(const nlohmann::json& scene, const std::string& name) {
    const auto* o = Obj(scene, name);
    return o && o->contains("text") ? (*o)["text"].get<std::string>() : "<none>";
}

// A straight upward swipe at screen x: near the centre it is on target from the
// spot the seeded match starts with.
std::string Kick(double t, int x) {
    return "{\"t\":" + std::to_string(t) + ",\"swipe\":{\"from\":[" + std::to_string(x) + ",200],\"to\":[" +
           std::to_string(x) + ",560],\"duration\":0.2}}\n";
}

} // namespace

TEST(EndToEnd, FreshInstallToAWonLevelTheNextLevelAndAPurchase) {
    std::ostringstream s;
    s << R"({"t":1.0,"click":"OnAcceptButton"})" "\n"
      << R"({"t":7.0,"click":"VehicleSelection_State"})" "\n"
      << R"({"t":7.5,"dump":"scene"})" "\n"                    // 0: player selection
      << R"({"t":8.0,"click":"SelectVehicle"})" "\n"
      << R"({"t":9.0,"click":"SelectMode:0"})" "\n"            // refused: the overlay lies over it
      << R"({"t":14.0,"click":"SelectMode:0"})" "\n"
      << R"({"t":14.5,"click":"SelectLevels:0"})" "\n"
      << R"({"t":17.0,"dump":"scene"})" "\n"                   // 1: loading
      << R"({"t":20.5,"dump":"scene"})" "\n"                   // 2: the match, level 0
      // Kicks every 6 s, aimed a little differently, until one scores; once the level
      // is won the overlay and then the success panel take the later swipes.
      << Kick(21.0, 250) << Kick(27.0, 235) << Kick(33.0, 265) << Kick(39.0, 220) << Kick(45.0, 280)
      << Kick(51.0, 250) << Kick(57.0, 240) << Kick(63.0, 260)
      << R"({"t":72.0,"dump":"scene"})" "\n"                   // 3: won
      << R"({"t":72.1,"dump":"prefs"})" "\n"                   // 0
      << R"({"t":72.5,"click":"NextGame"})" "\n"
      << R"({"t":73.5,"dump":"scene"})" "\n"                   // 4: level 1
      << R"({"t":73.6,"dump":"prefs"})" "\n"                   // 1
      << R"({"t":74.0,"click":"PauseGame"})" "\n"
      << R"({"t":75.0,"click":"Home"})" "\n"                   // covered by the overlay for 4 s
      << R"({"t":75.5,"dump":"scene"})" "\n"                   // 5: still paused in the match
      << R"({"t":78.5,"click":"Home"})" "\n"
      << R"({"t":79.5,"click":"VehicleSelection_State"})" "\n"
      << R"({"t":80.0,"click":"RightVehicleSelection"})" "\n"
      << R"({"t":80.5,"click":"BuyVehicle"})" "\n"
      << R"({"t":81.0,"dump":"scene"})" "\n"                   // 6: bought
      << R"({"t":81.1,"dump":"prefs"})" "\n"                   // 2
      << R"({"t":82.0,"quit":true})" "\n";
    const GameRun run = RunSession(s.str());
    ASSERT_EQ(run.status, 0);
    const auto scenes = run.Dumps("scene");
    const auto prefs = run.Dumps("prefs");
    ASSERT_EQ(scenes.size(), 7u);
    ASSERT_EQ(prefs.size(), 3u);

    EXPECT_EQ(scenes[0]["scene"], "MainMenu");
    EXPECT_TRUE(Active(scenes[0], "vehicleSelectionPannel"));
    EXPECT_TRUE(Active(scenes[0], "SelectVehicle"));
    EXPECT_TRUE(Active(scenes[1], "LoadingPannel"));
    EXPECT_TRUE(run.Has("Mode Selection State"));
    EXPECT_TRUE(run.Has("Enter unlock0"));

    EXPECT_EQ(scenes[2]["scene"], "2.ShootWall");
    EXPECT_EQ(TextOf(scenes[2], "TotalShootText"), "1");
    EXPECT_EQ(TextOf(scenes[2], "ShootCountText"), "0");

    EXPECT_TRUE(Active(scenes[3], "SuccessPannel"));
    EXPECT_FALSE(Active(scenes[3], "Loadingpannel"));
    EXPECT_EQ(scenes[3]["timeScale"], 0.0);
    EXPECT_EQ(TextOf(scenes[3], "ShootCountText"), "1") << "later swipes are not counted";
    EXPECT_TRUE(run.Has("GOallllllllllllllllllllll"));
    EXPECT_EQ(prefs[0]["Coins"], 500);

    EXPECT_EQ(scenes[4]["scene"], "2.ShootWall");
    EXPECT_EQ(scenes[4]["timeScale"], 1.0);
    EXPECT_EQ(TextOf(scenes[4], "TotalShootText"), "2");
    EXPECT_EQ(TextOf(scenes[4], "ShootCountText"), "0");
    EXPECT_FALSE(Active(scenes[4], "SuccessPannel"));
    EXPECT_EQ(prefs[1]["FreeKickLevel"], 1);
    EXPECT_EQ(prefs[1]["FreeKickUnlock"], 1);

    EXPECT_EQ(scenes[5]["scene"], "2.ShootWall");
    EXPECT_TRUE(Active(scenes[5], "PausePannel"));

    EXPECT_EQ(scenes[6]["scene"], "MainMenu");
    EXPECT_EQ(TextOf(scenes[6], "TotalPrice"), "200");
    EXPECT_EQ(prefs[2]["Coins"], 200);
    EXPECT_EQ(prefs[2]["VehiclePrice1"], 0);
    EXPECT_EQ(prefs[2]["Vehicle1"], 1);
    EXPECT_EQ(prefs[2]["SelectedVehicle"], 0);
}
