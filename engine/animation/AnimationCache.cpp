/*
 * Keeps one parsed set per file for the whole process and reuses it while the file's size and
 * modification time match.
 */
#include "engine/animation/AnimationCache.h"
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace eng::anim {

namespace {

struct Entry {
    off_t size = -1;
    int64_t mtimeNs = -1;
    std::shared_ptr<const AnimationSet> set;
};

// Reading happens under the lock: two worlds starting at once parse the file once.
std::mutex g_mutex;
std::map<std::string, Entry> g_sets;

} // namespace

std::shared_ptr<const AnimationSet> SharedAnimationResource(const std::string& resourcePath, std::string* error) {
    const char* env = std::getenv("FREEKICK_RESOURCES");
    const std::string file = std::string(env && *env ? env : FK_RESOURCE_DIR) + "/" + resourcePath + ".json";
    // Taken before the file is read: a write in between leaves the older stamp in the entry, so
    // the next call reads again.
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    const int64_t mtime = exists ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& e = g_sets[file];
    if (e.set && exists && e.size == st.st_size && e.mtimeNs == mtime) return e.set;
    std::optional<AnimationSet> loaded = LoadAnimationSet(file, error);
    if (!loaded) {
        // Drops an earlier good set as well, for instance when the file has vanished; worlds
        // already holding that set keep it through their pointer.
        g_sets.erase(file);
        return nullptr;
    }
    e.set = std::make_shared<const AnimationSet>(std::move(*loaded));
    e.size = exists ? st.st_size : -1;
    e.mtimeNs = mtime;
    return e.set;
}

} // namespace eng::anim
