// The front's ad options: a bad --ads file stops the start with status 2 and
// a message; a session's {"dump":"ads"} prints one DUMP ads line of JSON; the
// configuration readers take only a bounded regular file.
#include "../e2e/RunGame.h"
#include "ads/AdsSetup.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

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
    GameRun r = RunGame({"--headless", "--frames", "1", "--ads", bad});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.Output().find("--ads " + bad + ": \"default\": \"latency\""), std::string::npos) << r.Output();
    r = RunGame({"--headless", "--frames", "1", "--ads", "/nonexistent/ads.json"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.Output().find("--ads /nonexistent/ads.json: cannot be read"), std::string::npos) << r.Output();
}

TEST(AdsFront, TheAdsDumpIsOneLineOfJson) {
    const std::string cfg = Write("ads_ok.json", R"({"default": {"fill": 0.5}, "offline": [[0.5, 1]]})");
    const std::string session = Write("ads_session.jsonl", "{\"t\":0.8,\"dump\":\"ads\"}\n");
    const GameRun r = RunGame({"--headless", "--seconds", "1", "--ads", cfg, "--input", session, "--prefs",
                               ::testing::TempDir() + "ads_prefs.sqlite3"});
    EXPECT_EQ(r.exitCode, 0) << r.Output();
    const std::string out = r.Output();
    const size_t at = out.find("DUMP ads ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at + 9, out.find('\n', at) - at - 9);
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

// Both readers of a configuration file (the network's and the ad layer's) take only a
// regular file within 1 MB: a FIFO is refused at once, never waited on for a writer.
TEST(AdsConfigFile, OnlyABoundedRegularFileIsRead) {
    const std::string dir = TempPath("files");
    std::filesystem::create_directories(dir + "/folder");
    std::ofstream(dir + "/ok.json") << R"({"default": {"fill": 0.25}})";
    std::ofstream(dir + "/large.json") << "{}" << std::string(eng::adsdk::kMaxConfigBytes - 1, ' ');
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    struct Case { std::string file; std::string message; };
    const Case cases[] = {
        {"ok.json", ""},
        {"large.json", "--ads: '" + dir + "/large.json' is larger than 1 MB, more than such a file may be"},
        {"fifo", "--ads: '" + dir + "/fifo' is a FIFO, not a file"},
        {"folder", "--ads: '" + dir + "/folder' is a folder, not a file"},
        {"missing.json", "--ads " + dir + "/missing.json: cannot be read"},
    };
    using Reader = bool (*)(const std::string&, eng::adsdk::AdNetworkConfig&, std::string&);
    for (Reader read : {Reader(&LoadAdsConfig), Reader(&eng::adsdk::LoadAdNetworkConfig)})
        for (const Case& c : cases) {
            eng::adsdk::AdNetworkConfig cfg;
            std::string err;
            EXPECT_EQ(read(dir + "/" + c.file, cfg, err), c.message.empty()) << c.file;
            EXPECT_EQ(err, c.message) << c.file;
            if (c.message.empty()) {
                EXPECT_EQ(cfg.defaults.fillRate, 0.25);
            }
        }
}
