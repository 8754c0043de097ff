#pragma once
// Where the game and its tools write files.  Every output goes through here, so that
// no writer decides on its own what it may touch:
// - what a path is: its resolved form (absolute, every link followed, also a link whose
//   target does not exist yet) and, when it exists, its file identity (device, inode);
// - whether it is ours: an output is never one of the files the run reads or keeps (the
//   saved progress and its -wal, -shm and -journal files, the session, the ads
//   configuration, a tool's inputs and its other outputs), judged by resolved path and
//   by identity, so another spelling, a link or a hard link to one of them is refused
//   too; it is never a folder, a device, a FIFO or a socket (a stream such as the log may
//   go to a device or a FIFO); and its folder must exist and take a new file;
// - how it is replaced: the bytes go to a new file beside the target, are synced, and
//   the new file is renamed over the target, so a reader or a kill sees the old file or
//   the new one, never a part, and what a link leads to is replaced, not the link;
// - what may be set aside: only a regular file (or a link itself, never what it leads
//   to), and never over a file that is already there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct PathInfo {
    std::string given;
    std::string resolved;  ///< absolute, links followed (to a target that may not exist)
    std::filesystem::file_type type = std::filesystem::file_type::not_found;  ///< of what it leads to
    bool exists = false;
    uint64_t device = 0, inode = 0;
    bool SameFileAs(const PathInfo& o) const;
};

/// What `path` is: resolved, with its identity when it exists.
PathInfo InspectPath(const std::string& path);
/// "a folder", "a device", "a FIFO", "a socket"... for a message.
const char* KindOfFile(std::filesystem::file_type t);

class OutputGuard {
public:
    /// `path` is read or kept by this run: no output may be it.  `what` names it in
    /// messages ("the session file").
    void Protect(const std::string& path, const std::string& what);
    /// A SQLite database: the file and its -wal, -shm and -journal files, beside the path
    /// as given and beside the file it resolves to (where SQLite puts them).
    void ProtectDatabase(const std::string& path, const std::string& what);

    enum class Kind { File, Stream };
    /// True when `path` may be written: replaced whole (File), or opened and written
    /// as it comes (Stream: a device or a FIFO is fine, such as /dev/null).  False
    /// with `why` naming the path and what it is.
    bool Check(const std::string& path, Kind kind, std::string& why) const;
    /// Check, then Protect: later outputs may not be this one.
    bool Claim(const std::string& path, const std::string& what, Kind kind, std::string& why);

private:
    struct Entry {
        PathInfo info;
        std::string what;
    };
    std::vector<Entry> entries_;
};

/// True when a new file can be made in the folder `path` would be in (it exists, is a
/// folder, and takes a file: tried with a file made and removed at once).
bool FolderTakesFiles(const std::string& path, std::string& why);

/// Writes `bytes` as the whole of `path`: a new file beside it, synced, renamed over
/// it.  A target that exists and is not a regular file is refused.  False with `why`.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& why);

/// Moves the regular file (or the link) at `from` to `to`, which must not exist.  A
/// folder, a device, a FIFO or a socket is never moved.  False with `why`.
bool SetAsideFile(const std::string& from, const std::string& to, std::string& why);

} // namespace eng
