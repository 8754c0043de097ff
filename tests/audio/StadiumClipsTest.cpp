// The clip kinds behind the stadium's sound (IMA ADPCM blocks, layered clips) and
// the generated crowd and music: long stems that never line up, a menu tune in
// stereo that runs a minute before it comes round.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "match/SoundManager.h"
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>

namespace {

// An IMA ADPCM WAV file: mono, blocks of `blockAlign` bytes, `fact` frames (none if < 0).
std::vector<uint8_t> ImaWav(int blockAlign, const std::vector<uint8_t>& data, int fact) {
    std::vector<uint8_t> b;
    auto put = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i])); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    put("RIFF"); u32(0); put("WAVE");
    put("fmt "); u32(20); u16(0x11); u16(1); u32(8000); u32(4000); u16(uint16_t(blockAlign)); u16(4);
    u16(2); u16(uint16_t((blockAlign - 4) * 2 + 1));
    if (fact >= 0) { put("fact"); u32(4); u32(uint32_t(fact)); }
    put("data"); u32(uint32_t(data.size())); b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(AdpcmClip, DecodesBlocksAsTheFormatSays) {
    // One block of 8 bytes: first sample 1000 at step index 0, then the codes 7, F, 0 x 6:
    // +11 (step 7, index to 8), -30 (step 16, index to 16), then small rises as the step shrinks.
    const std::vector<uint8_t> block{0xE8, 0x03, 0x00, 0x00, 0xF7, 0x00, 0x00, 0x00};
    const std::vector<int16_t> all{1000, 1011, 981, 985, 988, 991, 994, 996, 998};
    struct Case { const char* what; std::vector<uint8_t> data; int fact; std::vector<int16_t> expect; };
    std::vector<uint8_t> twoBlocks = block;
    twoBlocks.insert(twoBlocks.end(), block.begin(), block.end());
    std::vector<uint8_t> badIndex = block;
    badIndex[2] = 200; // out of the table: held at its top
    const Case cases[] = {
        {"whole block", block, -1, all},
        {"fact trims the padding", block, 5, {all.begin(), all.begin() + 5}},
        {"fact longer than the data", block, 50, all},
        {"a second block starts afresh", twoBlocks, 12, {1000, 1011, 981, 985, 988, 991, 994, 996, 998, 1000, 1011, 981}},
        {"a cut-off block keeps its header", {0xE8, 0x03, 0x00, 0x00, 0xF7}, -1, {1000}},
    };
    for (const auto& c : cases) {
        std::string err;
        auto clip = eng::AudioClip::FromWav(ImaWav(8, c.data, c.fact), &err);
        ASSERT_TRUE(clip) << c.what << ": " << err;
        EXPECT_TRUE(clip->isAdpcm()) << c.what;
        EXPECT_TRUE(clip->samples.empty()) << c.what << ": held as blocks until a device takes it";
        EXPECT_EQ(clip->frames(), c.expect.size()) << c.what;
        EXPECT_EQ(clip->Pcm(), c.expect) << c.what;
    }
    auto clip = eng::AudioClip::FromWav(ImaWav(8, badIndex, -1), nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Pcm().size(), 9u);
    // Blocks that cannot hold the channels' headers are refused.
    std::string err;
    EXPECT_FALSE(eng::AudioClip::FromWav(ImaWav(4, block, -1), &err));
    EXPECT_FALSE(err.empty());
    // Once a device holds it, the blocks go too.
    clip->ReleaseSamples();
    EXPECT_EQ(clip->heldBytes(), 0u);
    EXPECT_EQ(clip->frames(), 9u);
}

TEST(LayeredClip, ParsesItsLinesAndHoldsEachStemOnce) {
    std::map<std::string, std::shared_ptr<eng::AudioClip>> stems;
    int loads = 0;
    auto load = [&](const std::string& p) -> std::shared_ptr<eng::AudioClip> {
        ++loads;
        if (p == "Sound/missing") return nullptr;
        auto& c = stems[p];
        if (!c) {
            c = std::make_shared<eng::AudioClip>();
            c->sampleRate = 8000;
            c->samples.assign(p == "Sound/long" ? 16000 : 8000, 100);
            c->path = p;
        }
        return c;
    };
    std::string err;
    auto clip = eng::AudioClip::FromLayers("# a comment\n\nSound/a 0.5 -0.5 0.25\nSound/a 2 -3 1.75  # clamped\n"
                                           "Sound/long\nSound/missing 1 0 0\n", load, &err);
    ASSERT_TRUE(clip) << err;
    ASSERT_EQ(clip->layers.size(), 3u) << "the missing layer is left out";
    EXPECT_EQ(clip->layers[0].clip, clip->layers[1].clip) << "one stem, held once";
    EXPECT_FLOAT_EQ(clip->layers[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(clip->layers[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(clip->layers[0].phase, 0.25f);
    EXPECT_FLOAT_EQ(clip->layers[1].gain, 1.f);
    EXPECT_FLOAT_EQ(clip->layers[1].pan, -1.f);
    EXPECT_FLOAT_EQ(clip->layers[1].phase, 0.75f);
    EXPECT_FLOAT_EQ(clip->layers[2].gain, 1.f); // defaults
    EXPECT_FLOAT_EQ(clip->length(), 2.f) << "as long as its longest layer";
    EXPECT_TRUE(clip->HasSound());
    clip->ReleaseSamples();
    EXPECT_TRUE(stems["Sound/a"]->samplesReleased());
    EXPECT_FLOAT_EQ(clip->length(), 2.f);

    struct Case { const char* what; const char* text; };
    auto layered = [&](const std::string& p) -> std::shared_ptr<eng::AudioClip> {
        if (p != "Sound/nested") return load(p);
        return eng::AudioClip::FromLayers("Sound/a\n", load, nullptr);
    };
    const Case bad[] = {
        {"a word for a number", "Sound/a loud\n"},
        {"too many numbers", "Sound/a 1 0 0 7\n"},
        {"not a number at all", "Sound/a nan\n"},
        {"a layered layer", "Sound/nested\n"},
        {"nothing to play", "# only a comment\nSound/missing\n"},
    };
    for (const auto& c : bad) {
        err.clear();
        EXPECT_FALSE(eng::AudioClip::FromLayers(c.text, layered, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
}

TEST(LayeredClip, PlaysAsOneSoundOnTheNullMixer) {
    eng::World world;
    auto clip = eng::AudioClip::Load("Sound/BG_crowd");
    ASSERT_TRUE(clip);
    auto* src = world.CreateObject("Crowd")->AddComponent<eng::AudioSource>();
    src->clip = clip;
    src->SetLoop(true);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    world.Frame(0.5f);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST(GeneratedStadium, TheCrowdIsManyLongStemsThatNeverLineUp) {
    eng::World world;
    auto bed = SoundManager::getSound(SOUND_NAME::BG_Crowd);
    ASSERT_TRUE(bed);
    ASSERT_GE(bed->layers.size(), 5u);
    std::set<std::shared_ptr<eng::AudioClip>> stems;
    std::set<int> lengths;
    float left = 0, right = 0, centre = 0;
    for (const auto& l : bed->layers) {
        stems.insert(l.clip);
        EXPECT_EQ(l.clip->channels, 1) << l.clip->path << ": stems are mono, panned by the mixer";
        EXPECT_GE(l.clip->length(), 30.f) << l.clip->path;
        EXPECT_LE(l.clip->sampleRate, 22050) << l.clip->path;
        EXPECT_TRUE(l.clip->isAdpcm()) << l.clip->path;
        lengths.insert(int(std::lround(l.clip->length() * 10)));
        (l.pan < -0.3f ? left : l.pan > 0.3f ? right : centre) += l.gain;
    }
    EXPECT_GE(stems.size(), 5u) << "murmur, chatter, chants, claps, whistles";
    EXPECT_EQ(lengths.size(), stems.size()) << "each stem its own length, so their loops never line up";
    EXPECT_GT(left, 0.f);
    EXPECT_GT(right, 0.f);
    EXPECT_GT(centre, 0.f) << "wide, but not hollow";
    // Small: held as ADPCM, the whole crowd takes under 1.5 MB.
    size_t bytes = 0;
    for (const auto& s : stems) bytes += s->heldBytes();
    EXPECT_LT(bytes, size_t(1500000));
}

TEST(GeneratedStadium, ReactionsLastAsLongAsTheyShouldAndTheTuneRunsAMinute) {
    eng::World world;
    struct Case { const char* path; float min, max; int channels; };
    const Case cases[] = {
        {"Sound/crowd_goal", 6.f, 9.f, 2},          // roar and applause, dying away over 6 to 8 s
        {"Sound/crowd_goal_applause", 3.f, 6.f, 2}, // a save
        {"Sound/crowd_out_ooh", 1.5f, 3.f, 2},      // the gasp
        {"Sound/crowd_out", 2.f, 4.f, 2},           // the groan
        {"Sound/BG_Football_Menu", 60.f, 80.f, 2},  // the menu's tune
        {"Sound/BG_Football_Fast", 1.f, 8.f, 2},    // the splash's sting and its quiet
    };
    for (const auto& c : cases) {
        auto clip = eng::AudioClip::Load(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_GE(clip->length(), c.min) << c.path;
        EXPECT_LE(clip->length(), c.max) << c.path;
        EXPECT_EQ(clip->channels, c.channels) << c.path;
    }
    // The roar still sounds 5 s in: no more than 12 dB under its first seconds.
    auto roar = eng::AudioClip::Load("Sound/crowd_goal");
    const auto pcm = roar->Pcm();
    auto rms = [&](double from, double to) {
        double s = 0;
        const size_t a = size_t(from * roar->sampleRate) * 2, b = size_t(to * roar->sampleRate) * 2;
        for (size_t i = a; i < b && i < pcm.size(); ++i) s += double(pcm[i]) * pcm[i];
        return std::sqrt(s / double(b - a));
    };
    EXPECT_GT(rms(5, 5.5), rms(0.5, 2) / 4);
    // The tune's second half is not its first again (A B A' B', not a repeated loop).
    auto tune = eng::AudioClip::Load("Sound/BG_Football_Menu");
    const auto t = tune->Pcm();
    const size_t half = t.size() / 2;
    double same = 0, all = 0;
    for (size_t i = 0; i < half; ++i) {
        same += double(t[i]) * t[i + half];
        all += double(t[i]) * t[i];
    }
    EXPECT_LT(same / all, 0.8);
}

} // namespace
