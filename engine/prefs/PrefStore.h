#pragma once
// The persistent integer key-value store, on SQLite: one file, WAL, synchronous
// FULL, every write its own committed transaction, keys always bound as
// parameters.  Reads are served from memory.  A bad or unreadable file is moved
// aside and the game starts with defaults; a folder that cannot be written
// leaves the store in memory.  Every failure is logged once with its path.
#include <cstdint>
#include <map>
#include <memory>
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
    bool persistent() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    /// Where a bad file was moved, if one was.
    const std::string& setAsidePath() const { return setAside_; }

    /// Default location: $XDG_DATA_HOME/freekick/prefs.sqlite3 or ~/.local/share/freekick/...
    static std::string DefaultPath();

private:
    bool Open();
    bool LoadAll();
    void Close();
    void SetAside(const std::string& why);

    std::string path_;
    std::string setAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, int> values_;
};

/// The current world's store (facade used by game code).
struct Prefs {
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static PrefStore* store();
};

} // namespace eng
