#pragma once
// Sound data shared by every world of the process.  A WAV file is read once; the
// clip is then only read (by sources and back ends), so worlds on several threads
// may hold the same clip.  A file that changes on disk (size or modification
// time) is read again, and so is one whose samples a sound device has let go (the
// world that plays on it keeps its clip); the clip already handed out stays as it was.
#include <memory>
#include <string>

namespace eng {

class AudioClip;

/// The clip in `file`, with `path` as its resource path; null and `error` set when the
/// file cannot be read or is not a WAV file we read.  Safe from several threads at once.
std::shared_ptr<AudioClip> SharedClipFromFile(const std::string& file, const std::string& path, std::string* error);

} // namespace eng
