#include "engine/files/OutputPath.h"
#include <fmt/format.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> g_serial{0};

// A name beside `target` no one else uses: hidden, with this process's id.
fs::path Beside(const fs::path& target, const char* what) {
    return target.parent_path() / fmt::format(".{}.{}-{}-{}", target.filename().string(), what, ::getpid(),
                                              g_serial.fetch_add(1));
}

// Absolute, every link followed: links along the way by the system, a link at the end
// (even one whose target does not exist yet) here, one step at a time.
fs::path Resolve(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    for (int hops = 0; hops < 40; ++hops) {
        fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
        if (ec) parent = p.parent_path().lexically_normal();
        p = parent / p.filename();
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.lexically_normal();
}

} // namespace

const char* KindOfFile(fs::file_type t) {
    switch (t) {
    case fs::file_type::regular: return "a file";
    case fs::file_type::directory: return "a folder";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::symlink: return "a link";
    default: return "not a regular file";
    }
}

PathInfo InspectPath(const std::string& path) {
    PathInfo i;
    i.given = path;
    i.resolved = Resolve(path).string();
    struct stat st {};
    if (::stat(i.resolved.c_str(), &st) == 0) {
        i.exists = true;
        i.device = uint64_t(st.st_dev);
        i.inode = uint64_t(st.st_ino);
        std::error_code ec;
        i.type = fs::status(i.resolved, ec).type();
    }
    return i;
}

bool PathInfo::SameFileAs(const PathInfo& o) const {
    if (resolved == o.resolved) return true;
    return exists && o.exists && device == o.device && inode == o.inode;
}

void OutputGuard::Protect(const std::string& path, const std::string& what) {
    if (path.empty()) return;
    entries_.push_back({InspectPath(path), what});
}

void OutputGuard::ProtectDatabase(const std::string& path, const std::string& what) {
    if (path.empty() || path == ":memory:") return;
    const std::string resolved = Resolve(path).string();
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        const std::string w = *side ? fmt::format("{} (its {} file)", what, side) : what;
        Protect(path + side, w);
        if (resolved != path) Protect(resolved + side, w);
    }
}

bool FolderTakesFiles(const std::string& path, std::string& why) {
    const fs::path target = Resolve(path);
    const fs::path dir = target.parent_path();
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (st.type() == fs::file_type::not_found) {
        why = fmt::format("'{}': the folder {} does not exist", path, dir.string());
        return false;
    }
    if (st.type() != fs::file_type::directory) {
        why = fmt::format("'{}': {} is {}, not a folder", path, dir.string(), KindOfFile(st.type()));
        return false;
    }
    // Tried for real: a read-only disk or a full one says no where the modes say yes.
    const fs::path probe = Beside(target, "probe");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = fmt::format("'{}': cannot make a file in {}: {}", path, dir.string(), std::strerror(errno));
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool OutputGuard::Check(const std::string& path, Kind kind, std::string& why) const {
    if (path.empty()) {
        why = "an empty path is not a file";
        return false;
    }
    const PathInfo out = InspectPath(path);
    for (const Entry& e : entries_)
        if (out.SameFileAs(e.info)) {
            why = out.resolved == fs::path(e.info.given).lexically_normal().string() || path == e.info.given
                      ? fmt::format("'{}' is {}", path, e.what)
                      : fmt::format("'{}' is {} ({})", path, e.what, e.info.given);
            return false;
        }
    if (out.exists && out.type != fs::file_type::regular) {
        const bool stream = out.type == fs::file_type::character || out.type == fs::file_type::fifo;
        if (!(kind == Kind::Stream && stream)) {
            why = fmt::format("'{}' is {}, not a file", path, KindOfFile(out.type));
            return false;
        }
        return true;
    }
    if (kind == Kind::Stream && out.exists) {
        if (::access(out.resolved.c_str(), W_OK) != 0) {
            why = fmt::format("cannot write '{}': {}", path, std::strerror(errno));
            return false;
        }
        return true;
    }
    return FolderTakesFiles(path, why);
}

bool OutputGuard::Claim(const std::string& path, const std::string& what, Kind kind, std::string& why) {
    if (!Check(path, kind, why)) return false;
    Protect(path, what);
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& why) {
    const fs::path target = Resolve(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        std::error_code ec;
        why = fmt::format("'{}' is {}, not a file", path, KindOfFile(fs::status(target, ec).type()));
        return false;
    }
    const fs::path tmp = Beside(target, "new");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? (st.st_mode & 07777) : 0666);
    if (fd < 0) {
        why = fmt::format("cannot write '{}': {}", path, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (!err && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        why = fmt::format("cannot write '{}': {}", path, std::strerror(err));
        return false;
    }
    return true;
}

bool SetAsideFile(const std::string& from, const std::string& to, std::string& why) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) {
        why = fmt::format("cannot look at '{}': {}", from, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        std::error_code ec;
        why = fmt::format("'{}' is {}; it is left as it is", from, KindOfFile(fs::symlink_status(from, ec).type()));
        return false;
    }
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0) {
        why = fmt::format("cannot move '{}' aside: '{}' is already there", from, to);
        return false;
    }
#ifdef __EMSCRIPTEN__
    if (::rename(from.c_str(), to.c_str()) != 0) {
#else
    // A hard link never replaces what is at `to`; the old name goes once the new one is there.
    if (::link(from.c_str(), to.c_str()) != 0 && (errno == EEXIST || ::rename(from.c_str(), to.c_str()) != 0)) {
#endif
        why = fmt::format("cannot move '{}' to '{}': {}", from, to, std::strerror(errno));
        return false;
    }
    struct stat now {};
    if (::lstat(from.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) ::unlink(from.c_str());
    return true;
}

} // namespace eng
