/*
 * Keeps the tallies of finished items both in a map and in a text file that grows by a line per
 * item. Create or Resume hands out an object with its file open; after that Find reads the map and
 * Record adds to map and file. The first line holds the magic text and the command description,
 * each later one a key, five counts and a check value. Nothing here locks, so Record must not
 * overlap with other calls from several threads.
 */
#include "tools/sim/Checkpoint.h"
#include <fmt/format.h>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace sim {

namespace {

constexpr const char* kMagic = "freekick-sim checkpoint 1";

// Covers the key and all five counts. Changing their order or the constant makes ParseLine reject
// the files already written.
uint64_t Check(uint64_t key, const Tally& t) {
    return Mix({key, uint64_t(t.kicks), uint64_t(t.goals), uint64_t(t.saves), uint64_t(t.misses),
                uint64_t(t.undecided), 0xC4EC4ull});
}

std::string Line(uint64_t key, const Tally& t) {
    return fmt::format("{:016x} {} {} {} {} {} {:016x}\n", key, t.kicks, t.goals, t.saves, t.misses, t.undecided,
                       Check(key, t));
}

// sscanf does not count %n in its result, so 7 means all fields were read; comparing used with the
// length then refuses trailing text. key and t may be set even when the result is false.
bool ParseLine(const std::string& s, uint64_t& key, Tally& t) {
    unsigned long long k = 0, check = 0;
    long long v[5];
    int used = 0;
    if (std::sscanf(s.c_str(), "%16llx %lld %lld %lld %lld %lld %16llx%n", &k, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &check, &used) != 7 ||
        size_t(used) != s.size())
        return false;
    t = {v[0], v[1], v[2], v[3], v[4]};
    key = k;
    // 30 goals, 50 saves and 20 misses need kicks to be 100 and allow undecided from 0 to 20, as
    // undecided kicks are counted among the misses.
    return t.kicks > 0 && t.kicks <= kKicksPerItem && t.goals >= 0 && t.saves >= 0 && t.misses >= 0 &&
           t.goals + t.saves + t.misses == t.kicks && t.undecided >= 0 && t.undecided <= t.misses &&
           Check(key, t) == check;
}

} // namespace

Checkpoint::~Checkpoint() {
    if (f_) std::fclose(f_);
}

std::unique_ptr<Checkpoint> Checkpoint::Create(const std::string& path, const std::string& about, std::string& error) {
    std::unique_ptr<Checkpoint> c(new Checkpoint);
    c->path_ = path;
    c->about_ = about;
    // A checkpoint left by an earlier run is kept beside (a run started again without
    // --resume by mistake does not lose it); only the one before that is replaced.
    if (::access(path.c_str(), F_OK) == 0) std::rename(path.c_str(), (path + ".previous").c_str());
    c->f_ = std::fopen(path.c_str(), "wb");
    // Flushing the first line at once shows an unwritable file before any kick is played.
    if (!c->f_ || std::fprintf(c->f_, "%s %s\n", kMagic, about.c_str()) < 0 || std::fflush(c->f_) != 0) {
        error = fmt::format("cannot write checkpoint '{}'", path);
        return nullptr;
    }
    return c;
}

std::unique_ptr<Checkpoint> Checkpoint::Resume(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("--resume: cannot read '{}'", path);
        return nullptr;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    std::unique_ptr<Checkpoint> c(new Checkpoint);
    c->path_ = path;
    size_t pos = 0, good = 0;  // good: bytes up to the end of the last whole line
    int lineNo = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        ++lineNo;
        if (nl == std::string::npos) break;  // cut short by a kill: dropped
        const std::string line = text.substr(pos, nl - pos);
        if (lineNo == 1) {
            if (line.rfind(kMagic, 0) != 0) {
                error = fmt::format("--resume: '{}' line 1: not a freekick-sim checkpoint", path);
                return nullptr;
            }
            c->about_ = line.size() > std::strlen(kMagic) ? line.substr(std::strlen(kMagic) + 1) : "";
        } else {
            uint64_t key = 0;
            Tally t;
            if (!ParseLine(line, key, t)) {
                error = fmt::format("--resume: '{}' line {}: not an item this tool wrote: '{}'", path, lineNo,
                                    line.substr(0, 80));
                return nullptr;
            }
            // If a key occurs twice, the later line wins, as it does in Record.
            c->items_[key] = t;
        }
        pos = nl + 1;
        good = pos;
    }
    if (lineNo == 0) {
        error = fmt::format("--resume: '{}' line 1: not a freekick-sim checkpoint (empty)", path);
        return nullptr;
    }
    // Without this cut the next item would be glued to the half line, and a later resume would
    // refuse it. With 200 bytes and the last newline at offset 179, good is 180 and 20 bytes go.
    if (good < text.size() && ::truncate(path.c_str(), off_t(good)) != 0) {
        error = fmt::format("--resume: cannot write '{}'", path);
        return nullptr;
    }
    c->f_ = std::fopen(path.c_str(), "ab");
    if (!c->f_) {
        error = fmt::format("--resume: cannot write '{}'", path);
        return nullptr;
    }
    return c;
}

// The pointer stays valid while more items are recorded, since unordered_map does not move its
// elements; recording the same key again changes the tally it points to.
const Tally* Checkpoint::Find(uint64_t key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
}

void Checkpoint::Record(uint64_t key, const Tally& t) {
    items_[key] = t;
    const std::string s = Line(key, t);
    // Flushed at once: the line is in the file (the system's cache) even if we are killed next.
    if (std::fwrite(s.data(), 1, s.size(), f_) != s.size() || std::fflush(f_) != 0)
        throw std::runtime_error(fmt::format("cannot write checkpoint '{}'", path_));
}

} // namespace sim
