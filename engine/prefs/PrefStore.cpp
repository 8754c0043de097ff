#include "engine/prefs/PrefStore.h"
#include "engine/core/World.h"
#include <sqlite3.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {
bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

std::string PrefStore::DefaultPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else base = ".";
    return base + "/freekick/prefs.sqlite3";
}

PrefStore::PrefStore(std::string path) : path_(std::move(path)) {
    if (path_ == ":memory:") return;
    if (!Open()) {
        Close();
        // A file that exists but is not a sound database is kept aside, then we start afresh.
        if (fs::exists(path_) && access(path_.c_str(), R_OK | W_OK) == 0) {
            SetAside("not a readable progress database");
            if (!setAside_.empty() && Open()) return;
            Close();
        }
        values_.clear();
        Logf("prefs: cannot use {}; progress is kept in memory for this run", path_);
    }
}

PrefStore::~PrefStore() { Close(); }

void PrefStore::Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool PrefStore::Open() {
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Logf("prefs: cannot create folder {}: {}", dir.string(), ec.message());
            return false;
        }
    }
    if (fs::exists(path_, ec) && access(path_.c_str(), R_OK | W_OK) != 0) {
        Logf("prefs: {} is not readable and writable: {}", path_, std::strerror(errno));
        // Keep what can be read, in memory.
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) LoadAll();
        return false;
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Logf("prefs: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // quick_check first: it fails on a file that is not a database or is truncated.
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    ok = ok && Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=FULL") &&
         Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    if (!ok) {
        Logf("prefs: {} is damaged or not a progress database: {}", path_, sqlite3_errmsg(db_));
        return false;
    }
    if (!LoadAll()) return false;
    if (sqlite3_prepare_v2(db_,
            "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            -1, &upsert_, nullptr) != SQLITE_OK) {
        Logf("prefs: cannot prepare writes to {}: {}", path_, sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool PrefStore::LoadAll() {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) {
        Logf("prefs: cannot read {}: {}", path_, sqlite3_errmsg(db_));
        return false;
    }
    values_.clear();
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
        const sqlite3_int64 v = sqlite3_column_int64(q, 1);
        values_[reinterpret_cast<const char*>(k)] = int(v);
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        Logf("prefs: reading {} stopped: {}", path_, sqlite3_errmsg(db_));
        values_.clear();
        return false;
    }
    return true;
}

void PrefStore::SetAside(const std::string& why) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    std::string target = path_ + ".bad-" + stamp;
    for (int i = 1; fs::exists(target); ++i) target = path_ + ".bad-" + stamp + "-" + std::to_string(i);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        Logf("prefs: {} ({}); could not move it aside: {}", path_, why, ec.message());
        return;
    }
    // Its journal files belong to it, not to the fresh database.
    for (const char* side : {"-wal", "-shm", "-journal"})
        if (fs::exists(path_ + side)) fs::rename(path_ + side, target + side, ec);
    setAside_ = target;
    Logf("prefs: {} ({}) was moved to {}; starting with defaults", path_, why, target);
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    if (!upsert_) return;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 2, value);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) {
        Logf("prefs: writing '{}' to {} failed: {}; progress is kept in memory for this run", key, path_,
             sqlite3_errmsg(db_));
        Close();
        return;
    }
#ifdef __EMSCRIPTEN__
    // In a browser the file lives in memory until the page copies its folder to IndexedDB.
    EM_ASM({ if (Module.fkPersist) Module.fkPersist(); });
#endif
}

PrefStore* Prefs::store() {
    World* w = World::currentOrNull();
    return w ? w->service<PrefStore>() : nullptr;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    PrefStore* s = store();
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    if (PrefStore* s = store()) s->SetInt(key, value);
}

} // namespace eng
