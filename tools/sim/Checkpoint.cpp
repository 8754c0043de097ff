/*
 * Keeps the tallies of finished items in a text file, so that a stopped run can go on without
 * playing them again. The first line holds the build fingerprint, the seed and the command, and
 * each further line one item with its key, counts and checksum. Create starts a new file and moves
 * the earlier one aside, while Resume reads a file back into items_. Either way the object then
 * holds an open stream, locked for as long as it lives, to which Record appends; Find answers from
 * memory. Keys are mixed with the build fingerprint in both Find and Record, and the two must stay
 * alike.
 */
#include "tools/sim/Checkpoint.h"
#include "engine/files/OutputPath.h"
#include <fmt/format.h>
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMagic = "freekick-sim checkpoint 2";
// kMagic has to go on starting with this text: it lets Create accept a file of another format
// number and move it aside, while Resume can tell such a file from a foreign one.
constexpr const char* kAnyVersion = "freekick-sim checkpoint ";

// Covers the key and all five counts, so a digit changed in the file no longer matches. Changing
// the order or the constant makes ParseLine reject every line written before.
uint64_t Check(uint64_t key, const Tally& t) {
    return Mix({key, uint64_t(t.kicks), uint64_t(t.goals), uint64_t(t.saves), uint64_t(t.misses),
                uint64_t(t.undecided), 0xC4EC4ull});
}

// The field order and the hexadecimal key and checksum must stay in step with the pattern in
// ParseLine.
std::string Line(uint64_t key, const Tally& t) {
    return fmt::format("{:016x} {} {} {} {} {} {:016x}\n", key, t.kicks, t.goals, t.saves, t.misses, t.undecided,
                       Check(key, t));
}

bool ParseLine(const std::string& s, uint64_t& key, Tally& t) {
    unsigned long long k = 0, check = 0;
    long long v[5];
    int used = 0;
    // %n is not counted among the 7 results; it gives the length read, and comparing that with the
    // whole line turns away trailing text. The newline must be gone already.
    if (std::sscanf(s.c_str(), "%16llx %lld %lld %lld %lld %lld %16llx%n", &k, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &check, &used) != 7 ||
        size_t(used) != s.size())
        return false;
    // Assigned by position, so this depends on Tally declaring kicks, goals, saves, misses and
    // undecided in that order.
    t = {v[0], v[1], v[2], v[3], v[4]};
    key = k;
    // Goals, saves and misses must add up to the kicks, and the undecided ones are part of the
    // misses: 10 kicks may be 3 goals, 5 saves and 2 misses with 1 undecided, but not with 3.
    return t.kicks > 0 && t.kicks <= kKicksPerItem && t.goals >= 0 && t.saves >= 0 && t.misses >= 0 &&
           t.goals + t.saves + t.misses == t.kicks && t.undecided >= 0 && t.undecided <= t.misses &&
           Check(key, t) == check;
}

// 64-bit FNV-1a. `h` is the result so far, so several pieces can be chained into one hash, and
// their order counts.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// The first line of a regular file (up to 4 KB); false when it cannot be read.
bool FirstLine(int fd, std::string& line) {
    // pread leaves the file position alone. An empty file gives an empty line and still counts as
    // read; a first line beyond 4096 bytes comes back cut, which is enough to test how it begins.
    char buf[4096];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n < 0) return false;
    line.assign(buf, size_t(n));
    const size_t nl = line.find('\n');
    if (nl != std::string::npos) line.resize(nl + 1);
    return true;
}

// A run's own file at `path` (a checkpoint, or nothing at all in it): opened and locked
// in `fd`.  -1 in `fd` when there is no file.  False with `why` for anything else.
bool OwnCheckpoint(const std::string& path, int& fd, std::string& why) {
    fd = -1;
    const eng::PathInfo info = eng::InspectPath(path);
    if (!info.exists) return true;
    if (info.type != fs::file_type::regular) {
        why = fmt::format("'{}' is {}, not a checkpoint; it is left as it is", path, eng::KindOfFile(info.type));
        return false;
    }
    // O_NONBLOCK keeps the open from hanging should a pipe have taken the file's place since it
    // was inspected.
    fd = ::open(info.resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    std::string first;
    if (fd < 0 || !FirstLine(fd, first)) {
        // The message is built before the close, which could change errno.
        why = fmt::format("cannot read '{}': {}", path, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        fd = -1;
        return false;
    }
    if (!first.empty() && first.rfind(kAnyVersion, 0) != 0) {
        why = fmt::format("'{}' is not a freekick-sim checkpoint; it is left as it is (name another file)", path);
        ::close(fd);
        fd = -1;
        return false;
    }
    // LOCK_NB returns at once instead of waiting for the other run. On success the lock stays with
    // `fd`, and the caller must close it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = fmt::format("'{}' is in use by another run", path);
        ::close(fd);
        fd = -1;
        return false;
    }
    return true;
}

// `about` fills the rest of the line and must hold no line break, because Resume reads the header
// as a single line.
std::string Header(uint64_t build, uint64_t seed, const std::string& about) {
    return fmt::format("{} build={:016x} seed={}{}{}\n", kMagic, build, seed, about.empty() ? "" : " ", about);
}

} // namespace

uint64_t BuildFingerprint() {
    // Worked out once per process, so files changed later while it runs are not noticed.
    static const uint64_t fingerprint = [] {
        uint64_t h = Fnv(0xCBF29CE484222325ull, kMagic, std::strlen(kMagic));
        const uint64_t tables = GameTables().Fingerprint();
        h = Fnv(h, &tables, sizeof tables);
        const char* env = std::getenv("FREEKICK_RESOURCES");
        const fs::path root = env && *env ? env : FK_RESOURCE_DIR;
        // The clips the keeper and the shooter play: what a kick's outcome depends on.
        std::vector<fs::path> files;
        // With an error code the walk does not throw: a folder that is not there simply adds no
        // files.
        std::error_code ec;
        for (const char* sub : {"Keeper", "Players"})
            for (auto it = fs::recursive_directory_iterator(root / sub, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
        // The order of a directory walk is not defined; unsorted, the same files could give a
        // different fingerprint on another machine.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            // Hashed relative to the root, so moving the whole resource folder does not change the
            // fingerprint, while renaming a clip does.
            const std::string name = fs::relative(f, root, ec).string();
            h = Fnv(h, name.data(), name.size());
            std::ifstream in(f, std::ios::binary);
            // The last piece usually makes read fail yet still has bytes, hence the test of
            // gcount: 70,000 bytes are hashed as 65,536 and then 4,464.
            char buf[65536];
            while (in.read(buf, sizeof buf) || in.gcount() > 0) h = Fnv(h, buf, size_t(in.gcount()));
        }
        return h;
    }();
    return fingerprint;
}

Checkpoint::~Checkpoint() {
    if (f_) std::fclose(f_);  // lets go of the lock
}

std::unique_ptr<Checkpoint> Checkpoint::Create(const std::string& path, const std::string& about, std::string& error,
                                               uint64_t seed) {
    std::unique_ptr<Checkpoint> c(new Checkpoint);
    c->path_ = path;
    c->about_ = about;
    c->build_ = BuildFingerprint();
    // A checkpoint left by an earlier run is kept beside (a run started again without
    // --resume by mistake does not lose it); only the one before that is replaced.
    int old = -1, older = -1;
    std::string why;
    const std::string previous = path + ".previous";
    // Both files are examined and locked before anything is changed. A refused one leaves its
    // descriptor at -1, so only the first can need closing here.
    if (!OwnCheckpoint(path, old, why) || !OwnCheckpoint(previous, older, why)) {
        if (old >= 0) ::close(old);
        error = fmt::format("--checkpoint: {}", why);
        return nullptr;
    }
    auto closeOld = [&] {
        if (old >= 0) ::close(old);
        if (older >= 0) ::close(older);
    };
    std::string folderWhy;
    if (!eng::FolderTakesFiles(path, folderWhy)) {
        closeOld();
        error = fmt::format("--checkpoint: {}", folderWhy);
        return nullptr;
    }
    // Made under another name and locked, then put in place: no other run ever sees it unlocked.
    const std::string real = eng::InspectPath(path).resolved;
    // Built from the resolved path, so it lies in the same folder as the real file and a rename
    // can replace that file in one step, without turning a symbolic link into a file.
    const std::string fresh = fmt::format("{}.new-{}", real, ::getpid());
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Once fdopen succeeds the stream owns `fd`, and destroying `c` closes it. In this branch
    // there is no stream, so the descriptor is closed by hand; a name that O_EXCL found taken is
    // left alone.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !(c->f_ = ::fdopen(fd, "wb"))) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(fresh.c_str());
        }
        closeOld();
        error = fmt::format("cannot write checkpoint '{}': {}", path, std::strerror(errno));
        return nullptr;
    }
    // Flushed before the renames, so a file that appears at the final path already has its first
    // line.
    const std::string head = Header(c->build_, seed, about);
    bool ok = std::fwrite(head.data(), 1, head.size(), c->f_) == head.size() && std::fflush(c->f_) == 0;
    // The old file has to move first, or the next rename would overwrite it. Without an old file
    // the .previous one stays as it was. If the second rename fails, the earlier checkpoint is
    // still there under .previous.
    if (ok && old >= 0) ok = std::rename(real.c_str(), eng::InspectPath(previous).resolved.c_str()) == 0;
    if (ok) ok = std::rename(fresh.c_str(), real.c_str()) == 0;
    // The old locks are held until the renames are over, so no other run can take up either file
    // in between.
    closeOld();
    if (!ok) {
        error = fmt::format("cannot write checkpoint '{}': {}", path, std::strerror(errno));
        ::unlink(fresh.c_str());
        return nullptr;
    }
    return c;
}

std::unique_ptr<Checkpoint> Checkpoint::Resume(const std::string& path, std::string& error,
                                               std::optional<uint64_t> seed) {
    const eng::PathInfo info = eng::InspectPath(path);
    if (info.exists && info.type != fs::file_type::regular) {
        error = fmt::format("--resume: '{}' is {}, not a checkpoint", path, eng::KindOfFile(info.type));
        return nullptr;
    }
    // Opened for writing too, as the same stream is later cut to length and appended to.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "r+b") : nullptr;
    if (!f) {
        if (fd >= 0) ::close(fd);
        error = fmt::format("--resume: cannot read '{}': {}", path, std::strerror(errno));
        return nullptr;
    }
    // From here on the object owns the stream, so every early return closes the file and releases
    // its lock.
    std::unique_ptr<Checkpoint> c(new Checkpoint);
    c->path_ = path;
    c->f_ = f;
    c->build_ = BuildFingerprint();
    // Locked before the first read, so that no other run of the tool adds lines while this one is
    // loading.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = fmt::format("--resume: '{}' is in use by another run", path);
        return nullptr;
    }
    char* buf = nullptr;
    size_t cap = 0;
    long good = 0;  // bytes up to the end of the last whole line
    int lineNo = 0;
    // Frees the buffer that getline allocated; each return from inside the loop must go through
    // here.
    auto fail = [&](std::string why) {
        std::free(buf);
        error = std::move(why);
        return nullptr;
    };
    for (ssize_t n; (n = ::getline(&buf, &cap, f)) > 0;) {
        ++lineNo;
        std::string line(buf, size_t(n));
        const bool whole = line.back() == '\n';
        if (whole) line.pop_back();
        if (lineNo == 1) {
            // The first line must be whole: a file without one was never a checkpoint.
            if (!whole || line.rfind(kAnyVersion, 0) != 0)
                return fail(fmt::format("--resume: '{}' line 1: not a freekick-sim checkpoint", path));
            unsigned long long build = 0, made = 0;
            int used = 0;
            if (line.rfind(kMagic, 0) != 0 ||
                std::sscanf(line.c_str() + std::strlen(kMagic), " build=%16llx seed=%llu%n", &build, &made, &used) != 2)
                return fail(fmt::format("--resume: '{}' line 1: a checkpoint of an older freekick-sim; start the run "
                                        "again", path));
            if (build != c->build_)
                return fail(fmt::format("--resume: '{}' was made by another build of freekick-sim or with other assets "
                                        "(build {:016x}, this one {:016x}): its items are not what this build plays",
                                        path, build, c->build_));
            // The check is skipped when the caller names no seed.
            if (seed && made != *seed)
                return fail(fmt::format("--resume: '{}' was made with --seed {}, not {}", path, made, *seed));
            // `used` counts from the end of kMagic, and the + 1 skips the space after the seed:
            // "seed=7 --sweep a" leaves "--sweep a" as the command.
            const size_t rest = std::strlen(kMagic) + size_t(used);
            c->about_ = line.size() > rest + 1 ? line.substr(rest + 1) : "";
        } else {
            // Only the last line of a file can lack its newline, so nothing after it is lost.
            // `good` still marks the end of the line before.
            if (!whole) break;  // cut short by a kill: dropped
            uint64_t key = 0;
            Tally t;
            if (!ParseLine(line, key, t))
                return fail(fmt::format("--resume: '{}' line {}: not an item this tool wrote: '{}'", path, lineNo,
                                        line.substr(0, 80)));
            // Keys in the file are already mixed with the build, so they go in unchanged. When a
            // key occurs twice, the later line wins.
            c->items_[key] = t;
        }
        // If this ends at 180 in a file of 200 bytes, the 20 bytes of the broken line are cut off
        // below.
        good = std::ftell(f);
    }
    std::free(buf);
    if (lineNo == 0) {
        error = fmt::format("--resume: '{}' line 1: not a freekick-sim checkpoint (empty)", path);
        return nullptr;
    }
    // Only now, the file known to be ours: a last line cut short is dropped.
    if (std::fseek(f, 0, SEEK_END) != 0 || (std::ftell(f) > good && ::ftruncate(fd, off_t(good)) != 0) ||
        std::fseek(f, good, SEEK_SET) != 0) {
        error = fmt::format("--resume: cannot write '{}'", path);
        return nullptr;
    }
    // The last seek put the stream right after the last whole line, where Record goes on. C also
    // requires such a seek between reading and writing on one stream.
    return c;
}

// Returns null for an item that is not recorded. The pointer leads into items_, so it must not
// outlive this object.
const Tally* Checkpoint::Find(uint64_t key) const {
    auto it = items_.find(Mix({key, build_}));
    return it == items_.end() ? nullptr : &it->second;
}

// Takes no lock of its own, so calls must not overlap with one another or with Find. A failed
// write throws, although the item is by then in memory.
void Checkpoint::Record(uint64_t key, const Tally& t) {
    const uint64_t k = Mix({key, build_});
    items_[k] = t;
    // Writes the mixed key `k`, not `key`, because Resume stores what it reads without mixing
    // again.
    const std::string s = Line(k, t);
    // Flushed at once: the line is in the file (the system's cache) even if we are killed next.
    if (std::fwrite(s.data(), 1, s.size(), f_) != s.size() || std::fflush(f_) != 0)
        throw std::runtime_error(fmt::format("cannot write checkpoint '{}'", path_));
}

} // namespace sim
