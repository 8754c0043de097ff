#pragma once
// A sound loaded by resource path ("Sound/shoot" -> <resources>/Sound/shoot.wav):
// 16-bit PCM samples kept in memory, mono or stereo.  Clips are shared: every
// source that plays the same path holds the same clip.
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

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    /// Length in seconds.
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f; }

    /// Loads the clip at a resource path through the current world's clip cache (or
    /// uncached with no world).  Null, with one log line, when the file is missing or
    /// not a WAV file we read; an empty path gives null without a line.
    static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);
    /// Parses WAV bytes (PCM 8/16/24/32-bit or 32-bit float, 1 or 2 channels).
    /// Null and `error` set when the data is not such a file.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string* error);
    /// Reads a WAV file from disk (no cache, no log line).
    static std::shared_ptr<AudioClip> ReadFile(const std::string& file, std::string* error);
};

/// The folder resources are read from: $FREEKICK_RESOURCES, else the build's resource folder.
std::string AudioResourceRoot();

} // namespace eng
