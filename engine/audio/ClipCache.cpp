/*
 * Looks clips up in one process-wide map by file and resource path, comparing the file's current
 * size and modification time with the stored ones to decide whether the clip still serves.
 */
#include "engine/audio/ClipCache.h"
#include "engine/audio/AudioClip.h"
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace eng {

namespace {

struct Entry {
    off_t size = -1;
    int64_t mtimeNs = -1;
    std::shared_ptr<AudioClip> clip;
};

std::mutex g_mutex;
std::map<std::pair<std::string, std::string>, Entry> g_clips;  // (file, resource path)

} // namespace

std::shared_ptr<AudioClip> SharedClipFromFile(const std::string& file, const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (error) *error = "cannot open";
        return nullptr;
    }
    const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Held through the read as well, so threads asking for the same new clip read it once.
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& e = g_clips[{file, path}];
    if (e.clip && e.size == st.st_size && e.mtimeNs == mtime && !e.clip->samplesReleased()) return e.clip;
    auto clip = AudioClip::ReadFile(file, error);
    if (!clip) {
        // The lookup above may have just made this entry; clips already handed out live on through
        // their holders' pointers.
        g_clips.erase({file, path});
        return nullptr;
    }
    clip->path = path;  // set before any other world can see it
    e = {st.st_size, mtime, clip};
    return clip;
}

} // namespace eng
