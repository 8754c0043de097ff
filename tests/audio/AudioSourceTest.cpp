// Sources on the null mixer: play from the start, restart, one-shots, loops,
// mute and volume, and silence for sources without a clip or after destruction.
// On a device that keeps what it has played, the clip's own samples go.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <map>
#include "tests/support/TestWorld.h"

namespace {

struct Fixture : ::testing::Test {
    eng::World world;
    std::vector<std::string> started;
    eng::AudioSource* src = nullptr;
    std::shared_ptr<eng::AudioClip> clip = std::make_shared<eng::AudioClip>();

    void SetUp() override {
        clip->path = "Test/half_second";
        clip->sampleRate = 1000;
        clip->samples.assign(500, 1000); // 0.5 s
        eng::AudioSystem::Of(world).onStart = [this](const std::string& p, double) { started.push_back(p); };
        src = world.CreateObject("Speaker")->AddComponent<eng::AudioSource>();
        src->clip = clip;
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) world.Frame(0.05f);
    }
};

TEST_F(Fixture, PlayRunsForTheClipsLengthThenStops) {
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Run(0.3f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.3f, 0.01f);
    Run(0.3f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(started, std::vector<std::string>{"Test/half_second"});
}

TEST_F(Fixture, PlayAgainRestartsFromTheStart) {
    src->Play();
    Run(0.3f);
    src->Play();
    EXPECT_NEAR(src->time(), 0.f, 0.01f);
    Run(0.3f);
    EXPECT_TRUE(src->isPlaying()); // would have ended at 0.5 s without the restart
    EXPECT_EQ(src->startCount(), 2);
}

TEST_F(Fixture, LoopKeepsPlayingUntilStopped) {
    src->SetLoop(true);
    src->Play();
    Run(1.2f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_LT(src->time(), 0.5f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Fixture, MuteDoesNotStopAndVolumeIsClamped) {
    src->Play();
    src->SetMute(true);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->mute());
    src->SetVolume(3.f);
    EXPECT_EQ(src->volume(), 1.f);
    src->SetVolume(-1.f);
    EXPECT_EQ(src->volume(), 0.f);
}

TEST_F(Fixture, OneShotsLayerOverPlay) {
    src->Play();
    src->PlayOneShot(clip, 0.5f);
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->startCount(), 2);
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(Fixture, NoClipIsSilentAndHarmless) {
    src->clip = nullptr;
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->startCount(), 0);
    EXPECT_TRUE(started.empty());
}

TEST_F(Fixture, DisablingOrDestroyingStopsTheSound) {
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->SetEnabled(true);
    src->Play();
    eng::Destroy(&src->object());
    world.Frame(0.01f);
    // The world goes on; nothing of the source is left playing on the mixer.
    Run(0.1f);
}

TEST_F(Fixture, PlayOnAwakeStartsWhenEnabled) {
    auto* o = world.CreateObject("Auto");
    o->SetActive(false);
    auto* s = o->AddComponent<eng::AudioSource>();
    s->clip = clip;
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

// A device as OpenAL is one: a clip's samples are copied into a buffer of its own at
// its first start and played from that buffer after; a clip with neither is silent.
struct BufferingDevice : eng::AudioBackend {
    std::map<uint64_t, size_t> buffers; // clip serial -> samples copied
    std::map<eng::VoiceId, bool> voices;
    eng::VoiceId next = 0;
    bool keeps = true;
    const char* name() const override { return "buffering"; }
    eng::VoiceId Start(const eng::AudioClip& c, bool, float) override {
        if (!buffers.count(c.serial)) {
            if (c.samples.empty()) return 0;
            buffers[c.serial] = c.samples.size();
        }
        voices[++next] = true;
        return next;
    }
    void Stop(eng::VoiceId v) override { voices.erase(v); }
    void SetGain(eng::VoiceId, float) override {}
    void SetLoop(eng::VoiceId, bool) override {}
    void SetPaused(eng::VoiceId, bool) override {}
    bool Playing(eng::VoiceId v) const override { return voices.count(v) > 0; }
    float Offset(eng::VoiceId) const override { return 0; }
    bool KeepsStartedClips() const override { return keeps; }
};

TEST(AudioDevice, ADeviceThatKeepsAClipLetsItsSamplesGoAndPlaysItAgain) {
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "device keeps its buffers" : "device reads the clip each time");
        eng::World world;
        auto device = std::make_unique<BufferingDevice>();
        device->keeps = keeps;
        BufferingDevice* dev = device.get();
        ASSERT_TRUE(eng::AudioSystem::InstallWithDevice(world, std::move(device), ""));
        auto clip = std::make_shared<eng::AudioClip>();
        clip->sampleRate = 1000;
        clip->channels = 2;
        clip->samples.assign(1000, 7); // 0.5 s of stereo
        auto* s = world.CreateObject("S")->AddComponent<eng::AudioSource>();
        s->clip = clip;
        s->Play();
        ASSERT_TRUE(s->isPlaying());
        EXPECT_EQ(dev->buffers.at(clip->serial), 1000u);
        EXPECT_EQ(clip->samplesReleased(), keeps);
        EXPECT_EQ(clip->samples.empty(), keeps);
        // What a voice needs is all still there.
        EXPECT_EQ(clip->frames(), 500u);
        EXPECT_FLOAT_EQ(clip->length(), 0.5f);
        EXPECT_TRUE(clip->HasSound());
        s->Stop();
        s->Play();
        s->PlayOneShot(clip);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->startCount(), 3);
    }
}

TEST(AudioDevice, NoDeviceMeansOneLineAndSilence) {
    // With OpenAL told to use no driver at all, opening the device fails.
    setenv("ALSOFT_DRIVERS", "none_such_driver", 1);
    support::TestWorld t;
    eng::World& world = t.world();
    const std::vector<std::string>& lines = t.log.lines;
    EXPECT_FALSE(eng::AudioSystem::InstallWithDevice(world));
    unsetenv("ALSOFT_DRIVERS");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos);
    auto* s = world.CreateObject("S")->AddComponent<eng::AudioSource>();
    s->clip = eng::AudioClip::Load("Sound/shoot");
    s->Play();
    EXPECT_TRUE(s->isPlaying()); // the null mixer keeps time
}

TEST(AudioDevice, OpenALFileOutputCarriesTheSound) {
    // OpenAL Soft's wave writer stands in for a sound card.
    const std::string dir = ::testing::TempDir();
    const std::string conf = dir + "/alsoft_test.conf", out = dir + "/alsoft_test_out.wav";
    {
        FILE* f = fopen(conf.c_str(), "w");
        ASSERT_TRUE(f);
        fprintf(f, "[general]\ndrivers=wave\n[wave]\nfile=%s\n", out.c_str());
        fclose(f);
    }
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    {
        eng::World world;
        if (!eng::AudioSystem::InstallWithDevice(world)) GTEST_SKIP() << "OpenAL wave output not available";
        auto* s = world.CreateObject("S")->AddComponent<eng::AudioSource>();
        s->clip = eng::AudioClip::Load("Sound/whistle");
        ASSERT_TRUE(s->clip);
        s->Play();
        usleep(400000); // the writer renders in real time
        EXPECT_TRUE(s->isPlaying());
    }
    unsetenv("ALSOFT_CONF");
    auto rendered = eng::AudioClip::ReadFile(out, nullptr);
    ASSERT_TRUE(rendered);
    int peak = 0;
    for (int16_t v : rendered->samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000);
}

} // namespace
