// The command line and scripted sessions: bad input stops with exit 2 and names it;
// the same seed and session give the same log.
#include "RunGame.h"
#include <gtest/gtest.h>

// A test-name-safe form of a case description.
static std::string Ident(std::string s) {
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    // "missing value" becomes "missing_value".
    for (auto& c : s) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// `mustName` is text that the error output must contain, such as the flag or the value at fault.
struct BadArgs { const char* what; std::vector<std::string> args; const char* mustName; };

class FrontBadArgs : public ::testing::TestWithParam<BadArgs> {};

TEST_P(FrontBadArgs, StopWithExitTwoNamingTheFault) {
    const BadArgs& c = GetParam();
    const GameRun run = RunGame(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_NE(run.err.find(c.mustName), std::string::npos) << c.what << ": " << run.err;
    // The log must be empty too: arguments are refused before the game writes its first line.
    EXPECT_TRUE(run.lines.empty()) << c.what << ": the game must not have started";
}

// "both limits" and "no limit" together ask for exactly one of --seconds and --frames when no
// session ends the run. "log is its journal" spells the path with "/./", so comparing the two
// strings as given wouldn't catch the clash with SQLite's -wal file. In "screenshot after the last
// frame" the run is limited by frames, so 60 frames and 1.5 s have to be brought to one unit
// before they can be compared.
INSTANTIATE_TEST_SUITE_P(Flags, FrontBadArgs, ::testing::Values(
    BadArgs{"unknown", {"--headless", "--bogus"}, "--bogus"},
    BadArgs{"missing value", {"--headless", "--seconds"}, "--seconds"},
    BadArgs{"bad number", {"--headless", "--frames", "ten"}, "--frames"},
    BadArgs{"bad screen", {"--headless", "--seconds", "1", "--screen", "12by3"}, "--screen"},
    BadArgs{"bad fps", {"--headless", "--seconds", "1", "--fps", "0"}, "--fps"},
    BadArgs{"both limits", {"--headless", "--seconds", "1", "--frames", "3"}, "--seconds"},
    BadArgs{"no limit", {"--headless", "--prefs", "/tmp/fk-none.sqlite3"}, "--seconds"},
    BadArgs{"missing session", {"--headless", "--seconds", "1", "--input", "/nonexistent/x.jsonl"}, "/nonexistent/x.jsonl"},
    BadArgs{"unknown scene", {"--headless", "--seconds", "1", "--prefs", ":memory:", "--scene", "Nowhere"}, "Nowhere"},
    // Stops that never come, and frame rates a session falls out of step at.
    BadArgs{"seconds inf", {"--headless", "--seconds", "inf"}, "--seconds"},
    BadArgs{"seconds nan", {"--headless", "--seconds", "nan"}, "--seconds"},
    BadArgs{"seconds beyond reach", {"--headless", "--seconds", "1e308"}, "--seconds"},
    BadArgs{"frames beyond reach", {"--headless", "--frames", "9223372036854775807"}, "--frames"},
    BadArgs{"fps below five", {"--headless", "--seconds", "1", "--fps", "4"}, "--fps"},
    // Paths and values that are not what the flag needs.
    BadArgs{"flag taken as a value", {"--prefs", "--headless", "--seconds", "1"}, "--prefs needs a value"},
    BadArgs{"empty scene", {"--headless", "--seconds", "1", "--scene", ""}, "--scene"},
    BadArgs{"input is a folder", {"--headless", "--seconds", "1", "--input", "/tmp"}, "--input"},
    BadArgs{"ads is a folder", {"--headless", "--seconds", "1", "--ads", "/tmp"}, "--ads"},
    BadArgs{"prefs is a folder", {"--headless", "--seconds", "1", "--prefs", "/tmp"}, "--prefs"},
    BadArgs{"log is the progress file", {"--headless", "--seconds", "1", "--prefs", "/tmp/fk-e2e/p.sqlite3",
                                         "--log", "/tmp/fk-e2e/p.sqlite3"}, "--log"},
    BadArgs{"log is its journal", {"--headless", "--seconds", "1", "--prefs", "/tmp/fk-e2e/p.sqlite3",
                                   "--log", "/tmp/fk-e2e/./p.sqlite3-wal"}, "--log"},
    BadArgs{"screenshot at nan", {"--seconds", "1", "--screenshot", "nan:a.png"}, "--screenshot"},
    BadArgs{"screenshot at inf", {"--seconds", "1", "--screenshot", "inf:a.png"}, "--screenshot"},
    BadArgs{"screenshot after the end", {"--seconds", "1", "--screenshot", "2:a.png"}, "--screenshot"},
    BadArgs{"screenshot after the last frame", {"--frames", "60", "--screenshot", "1.5:a.png"}, "--screenshot"}),
    [](const auto& i) { return Ident(i.param.what); });

// `text` is a whole session, one JSON object to a line; `mustName` is the line number the error
// has to give.
struct BadSession { const char* what; std::string text; const char* mustName; };

class FrontBadSession : public ::testing::TestWithParam<BadSession> {};

TEST_P(FrontBadSession, StopWithExitTwoNamingTheLine) {
    const BadSession& c = GetParam();
    // The command line itself is valid, so exit code 2 can only come from the session.
    const GameRun run = RunGame({"--headless", "--seconds", "1", "--prefs", ":memory:"}, c.text);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_NE(run.err.find(c.mustName), std::string::npos) << c.what << ": " << run.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, FrontBadSession, ::testing::Values(
    BadSession{"not json", "{\"t\":1,\"dump\":\"scene\"}\n{oops\n", "line 2"},
    BadSession{"unknown action", "{\"t\":1,\"dance\":true}\n", "line 1"},
    BadSession{"no time", "{\"dump\":\"scene\"}\n", "line 1"},
    BadSession{"two actions", "\n{\"t\":1,\"dump\":\"scene\",\"quit\":true}\n", "line 2"},
    BadSession{"bad pointer", "{\"t\":1,\"pointer\":\"down\"}\n", "line 1"},
    BadSession{"bad dump", "{\"t\":1,\"dump\":\"everything\"}\n", "line 1"},
    BadSession{"bad swipe", "{\"t\":1,\"swipe\":{\"from\":[1],\"to\":[2,3]}}\n", "line 1"},
    // Numbers out of range are refused, never wrapped or converted from beyond their type.
    BadSession{"touches beyond 32 bits", "{\"t\":1,\"dump\":\"scene\"}\n{\"t\":1,\"touches\":4294967297}\n", "line 2"},
    BadSession{"arg beyond int", "{\"t\":1,\"call\":\"A.B\",\"arg\":4294967299}\n", "line 1"},
    BadSession{"float arg beyond int", "{\"t\":1,\"call\":\"MainmenuHandler.SelectLevels\",\"arg\":1e30}\n", "line 1"},
    BadSession{"pointer beyond float", "{\"t\":1,\"pointer\":\"down\",\"x\":1e300,\"y\":1}\n", "line 1"},
    BadSession{"quit beyond reach", "{\"t\":1e308,\"quit\":true}\n", "line 1"},
    BadSession{"frame beyond reach", "{\"f\":9223372036854775807,\"quit\":true}\n", "line 1"},
    BadSession{"frame beyond 64 bits", "{\"f\":18446744073709551615,\"quit\":true}\n", "line 1"}),
    [](const auto& i) { return Ident(i.param.what); });

TEST(Front, SameSeedAndSessionGiveTheSameLog) {
    // No --seconds is needed, as the quit at 6.5 s ends the run. Entries are placed by time (`t`)
    // or by frame (`f`).
    const std::string session = R"({"t":0.2,"click":"OnAcceptButton"}
{"t":0.3,"swipe":{"from":[270,120],"to":[300,700],"duration":0.25}}
{"t":1.0,"touches":2}
{"t":2.0,"app":"pause"}
{"t":2.5,"app":"resume"}
{"f":340,"dump":"scene"}
{"t":6.0,"dump":"prefs"}
{"t":6.5,"quit":true}
)";
    // The in-memory store starts empty in each run, so the first run's progress can't change the
    // second's log.
    const GameRun a = RunGame({"--headless", "--seed", "5", "--prefs", ":memory:"}, session);
    const GameRun b = RunGame({"--headless", "--seed", "5", "--prefs", ":memory:"}, session);
    // Checked first, since two runs that failed alike could also have equal logs.
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.Dump("scene")["scene"], "MainMenu");
}

TEST(Front, ClickOnAHiddenControlIsRefusedLikeAFinger) {
    // All four are well-formed lines, so each refusal goes to the log and the run still ends with
    // 0, unlike a malformed line, which stops with 2.
    const GameRun run = RunGame({"--headless", "--seconds", "1", "--prefs", ":memory:"},
                                "{\"t\":0.5,\"click\":\"SplashScreen\"}\n{\"t\":0.5,\"click\":\"Title\"}\n"
                                "{\"t\":0.5,\"click\":\"NoSuchThing\"}\n{\"t\":0.5,\"call\":\"Nobody.Home\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.Has("click 'SplashScreen' refused: hidden"));
    EXPECT_TRUE(run.Has("click 'Title' refused: hidden"));
    EXPECT_TRUE(run.Has("click 'NoSuchThing' refused: no such control"));
    EXPECT_TRUE(run.Has("call 'Nobody.Home' refused: no such operation in this scene"));
}

TEST(Front, HelpAndSceneStartAndFrames) {
    const GameRun help = RunGame({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Stops here on an empty log, as the next check reads its first entry.
    ASSERT_FALSE(help.lines.empty());
    EXPECT_NE(help.lines[0].find("usage: freekick"), std::string::npos);
    // The dump in frame 2 falls within the 3 frames run, and --scene starts the game in the menu.
    const GameRun menu = RunGame({"--headless", "--frames", "3", "--prefs", ":memory:", "--scene", "MainMenu"},
                                 "{\"f\":2,\"dump\":\"scene\"}\n");
    ASSERT_EQ(menu.exitCode, 0) << menu.err;
    EXPECT_EQ(menu.Dump("scene")["scene"], "MainMenu");
}

// The testers' tools are off a normal match's screen; `--tools` puts them back, where a
// session reaches them by name as a finger would.
TEST(Front, TheToolsFlagShowsTheMatchsTesterControls) {
    // The clicks come at 1.0, 1.2 and 1.4 s, all before the 2 s limit.
    const std::string session = "{\"t\":1.0,\"click\":\"ToggleDebugPanels\"}\n{\"t\":1.2,\"click\":\"Replay\"}\n"
                                "{\"t\":1.4,\"click\":\"PauseGame\"}\n";
    for (bool tools : {false, true}) {
        SCOPED_TRACE(tools);
        std::vector<std::string> args{"--headless", "--scene", "2.ShootWall", "--seconds", "2", "--prefs", ":memory:"};
        if (tools) args.push_back("--tools");
        const GameRun run = RunGame(args, session);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Without tools the refusal must be in the log, with tools it must not, so its presence
        // has to equal !tools.
        EXPECT_EQ(run.Has("click 'ToggleDebugPanels' refused: hidden"), !tools);
        EXPECT_EQ(run.Has("click 'Replay' refused: hidden"), !tools);
        // Holds in both rounds: the flag makes no difference to this control.
        EXPECT_FALSE(run.Has("click 'PauseGame' refused: hidden")) << "the player's own control";
    }
}
