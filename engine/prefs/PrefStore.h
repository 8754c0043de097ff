#pragma once
// The persistent integer key-value store, on SQLite: one file, WAL, synchronous
// FULL, every write its own committed transaction, keys always bound as
// parameters.  Reads are served from memory.
//
// Saved progress is never lost, misread or clobbered:
// - only a regular file is ever opened, written or moved (a folder, device, FIFO
//   or socket is refused and the store stays in memory);
// - a file is judged before anything is changed in it: a damaged one is moved
//   aside (renamed, never deleted) and the game starts afresh; a sound database
//   of another program is left byte-identical and the store stays in memory.  A
//   file whose -wal still holds frames is judged on a copy, so judging never lets
//   SQLite finish those frames into a file that may not be ours;
// - a file locked by another program is busy, not damaged: it is left where it
//   is and progress stays in memory for the run;
// - a file that can be read but not written here (read-only itself, in a read-only
//   folder, on a full disk, or with a -wal, -shm or -journal that is not a plain
//   file) is read, and changes are kept in memory only, with a line that says so;
// - a write that meets a lock keeps its value and is retried about once a second
//   (Tick), at Flush (the app going to the background, the page hidden, a signal to
//   stop) and at close, never waiting long on the caller's thread;
// - a key the file refuses (a constraint of the file's own) is reported with the
//   error and does not hold back the other keys;
// - stored values outside 32 bits are read saturated (the file keeps them until
//   the game writes that key).
// Every failure is logged once with its path, on one line.
#include <cstdint>
#include <map>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class PrefStore {
public:
    /// Opens (or creates) the store at `path`; ":memory:" keeps it in memory.
    explicit PrefStore(std::string path);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    const std::map<std::string, int>& all() const { return values_; }
    /// True when writes go to the file (possibly later, see pendingWrites()).
    bool persistent() const { return db_ != nullptr && !readOnly_; }
    /// True when the file was read but cannot be written this run.
    bool readOnly() const { return readOnly_; }
    /// Changes kept in memory that have not reached the file yet (it was locked).
    size_t pendingWrites() const { return dirty_.size(); }
    /// Writes the pending changes now; true when nothing is left pending.
    bool Flush();
    /// Retries the pending changes when the last try is kRetrySeconds old (called
    /// every frame; does nothing when nothing is pending).
    void Tick();
    const std::string& path() const { return path_; }
    /// Where a bad file was moved, if one was.
    const std::string& setAsidePath() const { return setAside_; }

    /// Default location: $XDG_DATA_HOME/freekick/prefs.sqlite3 or ~/.local/share/freekick/...
    /// With neither variable set it is ./freekick/prefs.sqlite3, and `note` (when
    /// given) says so with the folder in full.
    static std::string DefaultPath(std::string* note = nullptr);
    /// False with `why` when `path` exists and is not a regular file (a folder, a
    /// device, a FIFO, a socket): such a path is never opened, written or moved.
    static bool UsablePath(const std::string& path, std::string& why);
    /// True when `file` is the store at `path` or one of its journal files
    /// (-wal, -shm, -journal), so writing it would damage saved progress.
    static bool IsStoreFile(const std::string& path, const std::string& file);

    /// How long a write may wait for another program's lock before it is kept for later.
    static constexpr int kWriteWaitMs = 50;
    /// How long opening and closing may wait for another program's lock.
    static constexpr int kOpenWaitMs = 500;
    /// How often pending changes are tried again while a lock lasts.
    static constexpr double kRetrySeconds = 1.0;

private:
    enum class Verdict { Ours, Empty, Foreign, Damaged, Busy, Unreadable };
    void Open();
    Verdict Judge(std::string& why);
    bool LoadAll(std::string& why);
    bool MakeWritable(bool fresh, std::string& why);
    void Close();
    void SetAside(const std::string& why);
    bool WriteDirty();
    Verdict JudgeCopy(bool load, std::string& why);
    bool OpenReadOnly(const std::string& reason);
    void Report(const char* when);

    std::string path_;
    std::string setAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool readOnly_ = false;
    bool writeTroubleLogged_ = false;
    double lastTry_ = 0;              ///< steady-clock seconds of the last write try
    std::string lastError_;           ///< the error of the last failed write, read before any rollback
    std::map<std::string, int> values_;
    std::set<std::string> dirty_;
    std::map<std::string, std::string> refused_;  ///< keys the file refused, with its error
};

/// The current world's store (facade used by game code).
struct Prefs {
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    /// Adds `delta` to a key, held at the int range (with a log line) instead of wrapping.
    static int AddInt(const std::string& key, int delta);
    /// Writes what is pending now (the app goes to the background, the page is hidden,
    /// the run is told to stop); true when nothing is left pending.
    static bool Flush();
    static PrefStore* store();
};

} // namespace eng
