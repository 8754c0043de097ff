// The front's ad options: a bad --ads file stops the start with status 2 and
// a message; a session's {"dump":"ads"} prints one DUMP ads line of JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {
// status is the exit code, or -1 when popen failed or the process did not exit normally.
struct Result { int status; std::string out; };

// Error output is merged into the same pipe, so a message is found on whichever stream it was
// written. The pipe is read to its end before pclose, so a long output cannot block the child
// while the parent waits.
Result RunGame(const std::string& args) {
    const std::string cmd = std::string(FK_FREEKICK_BIN) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
}
} // namespace

TEST(AdsFront, ABadAdsFileStopsTheStartNamingTheFault) {
    const std::string bad = Write("ads_bad.json", R"({"default": {"latency": [2, 1]}})");
    Result r = RunGame("--headless --frames 1 --ads " + bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--ads " + bad + ": \"default\": \"latency\""), std::string::npos) << r.out;
    r = RunGame("--headless --frames 1 --ads /nonexistent/ads.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--ads /nonexistent/ads.json: cannot be read"), std::string::npos) << r.out;
}

TEST(AdsFront, TheAdsDumpIsOneLineOfJson) {
    const std::string cfg = Write("ads_ok.json", R"({"default": {"fill": 0.5}, "offline": [[0.5, 1]]})");
    const std::string session = Write("ads_session.jsonl", "{\"t\":0.8,\"dump\":\"ads\"}\n");
    Result r = RunGame("--headless --seconds 1 --ads " + cfg + " --input " + session + " --prefs " +
                   ::testing::TempDir() + "ads_prefs.sqlite3");
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t at = r.out.find("DUMP ads ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Skips the nine characters of the marker and stops before the newline: with the marker at 100
    // and the newline at 150 this takes 41 characters from 109.
    const std::string line = r.out.substr(at + 9, r.out.find('\n', at) - at - 9);
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}
