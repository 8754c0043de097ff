#pragma once
// A sound loaded by resource path ("Sound/shoot" -> <resources>/Sound/shoot.wav):
// 16-bit PCM samples, mono or stereo, kept in memory until a sound device holds its
// own copy.  Clips are shared: every source that plays the same path holds the same clip.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    std::string path;             ///< resource path it was loaded from
    int sampleRate = 44100;       ///< frames per second
    int channels = 1;             ///< 1 or 2
    std::vector<int16_t> samples; ///< interleaved
    uint64_t serial = 0;          ///< unique per clip (back ends cache their buffers by it)

    size_t frames() const {
        if (released_.load(std::memory_order_acquire)) return releasedFrames_;
        return channels > 0 ? samples.size() / size_t(channels) : 0;
    }
    /// Length in seconds.
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f; }
    /// Whether there is anything to play (true after ReleaseSamples too).
    bool HasSound() const { return frames() > 0; }
    /// Lets the samples go once a sound device holds its own copy of them: the clip keeps
    /// its length, rate and channels, which is all a voice needs from it after that.
    /// Called on the thread that plays the device's world; the process's clip cache hands
    /// other worlds a clip read again (see ClipCache.h).
    void ReleaseSamples() {
        if (released_.load(std::memory_order_acquire)) return;
        releasedFrames_ = frames();
        released_.store(true, std::memory_order_release);
        std::vector<int16_t>().swap(samples);
    }
    bool samplesReleased() const { return released_.load(std::memory_order_acquire); }

    /// Loads the clip at a resource path through the current world's clip cache (or
    /// uncached with no world).  Null, with one log line, when the file is missing or
    /// not a WAV file we read; an empty path gives null without a line.
    static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);
    /// Parses WAV bytes (PCM 8/16/24/32-bit or 32-bit float, 1 or 2 channels).
    /// Null and `error` set when the data is not such a file.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string* error);
    /// Reads a WAV file from disk (no cache, no log line).
    static std::shared_ptr<AudioClip> ReadFile(const std::string& file, std::string* error);

private:
    std::atomic<bool> released_{false};
    size_t releasedFrames_ = 0;
};

/// The folder resources are read from: $FREEKICK_RESOURCES, else the build's resource folder.
std::string AudioResourceRoot();

} // namespace eng
