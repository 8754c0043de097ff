// The match heard through a real audio back end: the windowed game plays into
// OpenAL Soft's wave writer (standing in for a sound card) while a session
// kicks until one kick scores.  The written sound must carry the crowd's murmur
// before the first kick, the scoring kick, and then the goal clearly louder than
// the murmur; it never clips (peak under -1 dBFS) and is real stereo (the two
// channels differ).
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

// The loudest sample of the clip, as a share of full scale.
float Peak(const eng::AudioClip& c) {
    int m = 0;
    for (int16_t v : c.samples) m = std::max(m, std::abs(int(v)));
    return float(m) / 32768.f;
}

// How different the two channels are over [from, to): the loudness of their
// difference beside the loudness of their sum (0 for a mono signal in both).
float ChannelDifference(const eng::AudioClip& c, double from, double to) {
    if (c.channels != 2) return 0;
    const size_t a = size_t(from * c.sampleRate), b = std::min(c.frames(), size_t(to * c.sampleRate));
    double diff = 0, sum = 0;
    for (size_t i = a; i < b; ++i) {
        const double l = c.samples[2 * i], r = c.samples[2 * i + 1];
        diff += (l - r) * (l - r);
        sum += (l + r) * (l + r);
    }
    return sum > 0 ? float(std::sqrt(diff / sum)) : 0.f;
}

TEST(MatchSound, CrowdKickAndGoalAreHeardInStereoWithoutClipping) {
    const std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/audio";
    std::filesystem::create_directories(dir);
    const std::string conf = dir + "/alsoft.conf", wav = dir + "/match.wav", session = dir + "/kick.jsonl";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
    // The keeper is handed to the (absent) human player so it stands still; then kicks every
    // 3.5 s from 3 s on sweep the goal from left to right, each preceded by a marker line, so
    // the log tells which kick scored.
    const int kKicks = 10;
    const double kFirst = 3.0, kEvery = 3.5;
    {
        std::ofstream f(session);
        f << "{\"t\":2.0,\"call\":\"GoalKeeperLevel.setGKControlByHuman\"}\n";
        for (int k = 0; k < kKicks; ++k) {
            const double t = kFirst + kEvery * k;
            f << "{\"t\":" << t - 0.1 << ",\"dump\":\"prefs\"}\n";
            f << "{\"t\":" << t << ",\"swipe\":{\"from\":[270,120],\"to\":[" << 150 + 40 * k << ","
              << (k % 2 ? 440 : 380) << "],\"duration\":0.25}}\n";
        }
        f << "{\"t\":" << kFirst + kEvery * kKicks << ",\"quit\":true}\n";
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
    const double kickAt = kFirst + kEvery * scoring;

    auto sound = eng::AudioClip::ReadFile(wav, nullptr);
    ASSERT_TRUE(sound) << "no sound written";
    ASSERT_GT(sound->length(), kickAt + 3.5);
    // The crowd murmurs before the first kick: heard, but well below the goal.
    const float murmur = Rms(*sound, 1.0, 2.8);
    EXPECT_GT(murmur, 0.005f) << "no crowd before the kick";
    EXPECT_LT(murmur, 0.08f) << "the crowd drowns the kick";
    // The kick's onset soon after its swipe, standing out of the murmur (three times as loud).
    double onset = -1;
    const float heard = std::max(0.03f, 3 * murmur);
    for (double t = kickAt - 0.2; t < kickAt + 1.0; t += 0.01)
        if (Rms(*sound, t, t + 0.01) > heard) { onset = t; break; }
    ASSERT_GT(onset, 0) << "no kick heard over the crowd";
    EXPECT_LT(onset, kickAt + 0.6);
    // The goal: signal, cheer and the roaring crowd after the kick's thump has died away,
    // at least twice (6 dB) as loud as the murmur over a quarter of a second.
    float goal = 0;
    double goalAt = 0;
    for (double t = onset + 0.5; t < onset + 3.5; t += 0.05) {
        const float r = Rms(*sound, t, t + 0.25);
        if (r > goal) { goal = r; goalAt = t; }
    }
    EXPECT_GT(goal, 0.03f) << "no goal heard";
    EXPECT_GT(goal, 2 * murmur) << "the goal is no louder than the murmur: " << goal << " vs " << murmur;
    // Never clipping: every sample under -1 dBFS, the goal's pile-up of sounds included.
    EXPECT_LT(Peak(*sound), 0.891f);
    // Stereo: the crowd is spread between the speakers, before the kick and at the goal.
    EXPECT_EQ(sound->channels, 2);
    EXPECT_GT(ChannelDifference(*sound, 1.0, 2.8), 0.1f);
    EXPECT_GT(ChannelDifference(*sound, goalAt, goalAt + 0.25), 0.1f);
}

} // namespace
