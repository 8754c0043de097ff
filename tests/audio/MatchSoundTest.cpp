// The match heard through a real audio back end: the windowed game plays into
// OpenAL Soft's wave writer (standing in for a sound card) while a session
// kicks until one kick scores; the written sound must be quiet before the
// first kick, and carry the scoring kick and then the goal.
#include "engine/audio/AudioClip.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string RunCommand(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) { status = -1; return out; }
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// Loudness of [from, to) seconds of a clip, mixed to mono.
float Rms(const eng::AudioClip& c, double from, double to) {
    const size_t a = size_t(std::max(0.0, from) * c.sampleRate) * size_t(c.channels);
    const size_t b = std::min(c.samples.size(), size_t(std::max(0.0, to) * c.sampleRate) * size_t(c.channels));
    double s = 0;
    for (size_t i = a; i < b; ++i) s += double(c.samples[i]) * c.samples[i];
    return b > a ? float(std::sqrt(s / double(b - a)) / 32768.0) : 0.f;
}

TEST(MatchSound, KickAndGoalAreHeard) {
    const std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/audio";
    std::filesystem::create_directories(dir);
    const std::string conf = dir + "/alsoft.conf", wav = dir + "/match.wav", session = dir + "/kick.jsonl";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
    // Kicks every 4 s from 3 s on, aimed at different parts of the goal, each preceded by a
    // marker line, so the log tells which kick scored; the keeper saves some of them.
    const int kKicks = 8;
    const int aims[kKicks][2] = {{170, 420}, {370, 420}, {150, 380}, {390, 380}, {200, 450}, {340, 450}, {120, 400}, {420, 400}};
    {
        std::ofstream f(session);
        for (int k = 0; k < kKicks; ++k) {
            const double t = 3.0 + 4.0 * k;
            f << "{\"t\":" << t - 0.1 << ",\"dump\":\"prefs\"}\n";
            f << "{\"t\":" << t << ",\"swipe\":{\"from\":[270,120],\"to\":[" << aims[k][0] << "," << aims[k][1]
              << "],\"duration\":0.25}}\n";
        }
        f << "{\"t\":" << 3.0 + 4.0 * kKicks << ",\"quit\":true}\n";
    }
    std::remove(wav.c_str());
    std::remove((dir + "/prefs.sqlite3").c_str());
    std::string env = "ALSOFT_CONF=" + conf;
    if (!std::getenv("DISPLAY")) env += " SDL_VIDEODRIVER=offscreen";
    int status = 0;
    const std::string out = RunCommand(env + " " + FK_FREEKICK_BIN + " --scene 2.ShootWall --input " + session +
                                    " --prefs " + dir + "/prefs.sqlite3", status);
    if (status == 2 && out.find("unknown scene") != std::string::npos) GTEST_SKIP() << "no match scene in this build";
    if (out.find("could not open a window") != std::string::npos) GTEST_SKIP() << "no window here";
    if (out.find("no sound device") != std::string::npos) GTEST_SKIP() << "OpenAL's wave writer is not available";
    ASSERT_EQ(status, 0) << out;
    // The kick that scored: the last marker before the goal's log line.
    int scoring = -1;
    {
        std::istringstream lines(out);
        int marker = -1;
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind("DUMP prefs", 0) == 0) ++marker;
            if (l == "GOallllllllllllllllllllll" && scoring < 0) scoring = marker;
        }
    }
    ASSERT_GE(scoring, 0) << "no kick scored:\n" << out;
    const double kickAt = 3.0 + 4.0 * scoring;

    auto sound = eng::AudioClip::ReadFile(wav, nullptr);
    ASSERT_TRUE(sound) << "no sound written";
    ASSERT_GT(sound->length(), kickAt + 3.5);
    // Silence before the first kick: the match starts no music.
    EXPECT_LT(Rms(*sound, 0.5, 2.8), 0.005f);
    // The kick's onset soon after its swipe.
    double onset = -1;
    for (double t = kickAt - 0.2; t < kickAt + 1.0; t += 0.01)
        if (Rms(*sound, t, t + 0.01) > 0.03f) { onset = t; break; }
    ASSERT_GT(onset, 0) << "no kick heard";
    EXPECT_LT(onset, kickAt + 0.6);
    // The goal: signal and crowd after the kick's thump has died away.
    float goal = 0;
    for (double t = onset + 0.5; t < onset + 3.5; t += 0.1) goal = std::max(goal, Rms(*sound, t, t + 0.1));
    EXPECT_GT(goal, 0.03f) << "no goal heard";
}

} // namespace
