#include "engine/prefs/PrefStore.h"
#include "engine/core/World.h"
#include "engine/files/OutputPath.h"
#include <sqlite3.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {
bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// SQLite may return extended codes that carry the primary code in the low byte:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5, SQLITE_BUSY. Without the mask such codes
// would match neither test.
bool IsBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// A true result leads Open to move the file aside, so only codes that speak of the file's content
// belong here, not I/O or permission errors.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

const char* KindOf(fs::file_type t) {
    switch (t) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}

// A path as a file: URI, for opening a read-only WAL database that has no -shm file.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) abs = path;
    // Bytes outside the plain set are percent-encoded, so a space becomes %20 and a '?' in a
    // folder name cannot start the query part. The unsigned type keeps UTF-8 bytes non-negative,
    // as isalnum requires.
    for (unsigned char c : abs.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') uri += char(c);
        else uri += fmt::format("%{:02X}", c);
    }
    return uri + "?immutable=1";
}

// What SQLite says, on one line (an integrity check lists its findings on many).
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::string out;
    for (char c : s)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    constexpr size_t kMax = 200;
    if (out.size() > kMax) out = out.substr(0, kMax) + "...";
    return out;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A journal file beside the store that is there and is not a plain file (a FIFO, a
// folder, a link): SQLite would use it as it is.  Empty when all is well.
std::string SideTrouble(const std::string& path) {
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        struct stat st {};
        if (::lstat((path + side).c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
        return fmt::format("its {} file is {}", side,
                           S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISSOCK(st.st_mode) ? "a socket" : "a device");
    }
    return {};
}

// True when the -wal beside the store still holds frames not yet in the file.
bool WalHasFrames(const std::string& path) {
    struct stat st {};
    return ::lstat((path + "-wal").c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Copies the text, because SQLite's pointer dies at the next step or finalize. SQL NULL becomes an
// empty string.
std::string Text(sqlite3_stmt* q, int col) {
    const unsigned char* t = sqlite3_column_text(q, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

} // namespace

std::string PrefStore::DefaultPath(std::string* note) {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else {
        base = ".";
        if (note) {
            std::error_code ec;
            const fs::path abs = fs::absolute("freekick/prefs.sqlite3", ec);
            *note = fmt::format("neither XDG_DATA_HOME nor HOME is set: progress is saved in {} (the current folder; "
                                "--prefs PATH puts it elsewhere)", ec ? "./freekick/prefs.sqlite3" : abs.string());
        }
    }
    return base + "/freekick/prefs.sqlite3";
}

bool PrefStore::UsablePath(const std::string& path, std::string& why) {
    if (path == ":memory:") return true;
    if (path.empty()) {
        why = "an empty path is not a file";
        return false;
    }
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec); // follows links: what would be opened
    // A missing file passes because Open can create it. This test comes before the one on ec,
    // since a missing file may set ec as well.
    if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular) return true;
    if (ec) return true; // cannot be looked at yet (an unsearchable folder): opening says why
    why = fmt::format("{} is {}, not a progress file", path, KindOf(st.type()));
    return false;
}

bool PrefStore::IsStoreFile(const std::string& path, const std::string& file) {
    if (path == ":memory:" || path.empty() || file.empty()) return false;
    OutputGuard guard;
    guard.ProtectDatabase(path, "the saved progress");
    std::string why;
    return !guard.Check(file, OutputGuard::Kind::Stream, why) && why.find("the saved progress") != std::string::npos;
}

PrefStore::PrefStore(std::string path) : path_(std::move(path)) {
    if (path_ == ":memory:") return;
    Open();
}

PrefStore::~PrefStore() {
    if (db_ && !dirty_.empty()) {
        sqlite3_busy_timeout(db_, kOpenWaitMs);
        const size_t kept = dirty_.size();
        if (WriteDirty()) Logf("prefs: the {} kept change(s) reached {} at quit", kept, path_);
        else Logf("prefs: {} change(s) could not be saved to {}: {}", dirty_.size(), path_, lastError_);
        Report(" at quit");
    }
    Close();
}

// Keys the file refused since the last report, one line each.
void PrefStore::Report(const char* when) {
    for (const auto& [key, error] : refused_)
        Logf("prefs: '{}' could not be saved to {}{}: {}; the other keys were", key, path_, when, error);
    refused_.clear();
}

// The statement goes first, because sqlite3_close refuses while one is still open. Clearing both
// pointers makes a second call harmless; values_ and readOnly_ are left for the caller to deal
// with.
void PrefStore::Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void PrefStore::Open() {
    constexpr const char* kMemory = "progress is kept in memory for this run";
    std::string why;
    if (!UsablePath(path_, why)) {
        Logf("prefs: {}; {}", why, kMemory);
        return;
    }
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        ec.clear();
        fs::create_directories(dir, ec);
        if (ec) {
            Logf("prefs: cannot create folder {}: {}; {}", dir.string(), ec.message(), kMemory);
            return;
        }
    }
    const fs::file_status st = fs::status(path_, ec);
    const bool exists = st.type() == fs::file_type::regular;
    if (ec && st.type() != fs::file_type::not_found) {
        Logf("prefs: cannot look at {}: {}; {}", path_, ec.message(), kMemory);
        return;
    }
    if (exists && access(path_.c_str(), R_OK) != 0) {
        Logf("prefs: {} is not readable: {}; {}", path_, std::strerror(errno), kMemory);
        return;
    }
    // SQLite keeps the journal files beside the file a link leads to.
    const std::string real = InspectPath(path_).resolved;
    const std::string side = SideTrouble(real);
    if (!side.empty() && !exists) {
        Logf("prefs: {} cannot be made: {}; {}", path_, side, kMemory);
        return;
    }
    bool judged = false; // a damaged copy: the file is not opened to be judged again
    if (exists && (!side.empty() || WalHasFrames(real))) {
        // Frames still in the -wal would be finished into the file by the first connection
        // that writes, and an odd journal file would be used as it is: judged on a copy.
        Verdict v = JudgeCopy(!side.empty(), why);
        if (v == Verdict::Foreign) {
            Logf("prefs: {} is a database of another program ({}); it is left as it is and {}", path_, why, kMemory);
            values_.clear();
            return;
        }
        if (!side.empty()) {
            if (v == Verdict::Ours || v == Verdict::Empty) {
                readOnly_ = true;
                Logf("prefs: {} cannot be written here ({}): its progress is read, but changes this run are not saved",
                     path_, side);
                return;
            }
            values_.clear();
            if (v == Verdict::Unreadable && OpenReadOnly(side)) return;
            Logf("prefs: {} ({}) cannot be read: {}; it is left as it is and {}", path_, side, why, kMemory);
            return;
        }
        values_.clear();
        judged = v == Verdict::Damaged;
        // Ours (or damaged, or not to be judged on a copy): opened for real below.
    }
    readOnly_ = exists && access(path_.c_str(), W_OK) != 0;
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE));
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        why = db_ ? OneLine(sqlite3_errmsg(db_)) : "out of memory";
        Close();
        readOnly_ = false;
        if (exists && OpenReadOnly(why)) return;
        Logf("prefs: cannot open {}: {}; {}", path_, why, kMemory);
        return;
    }
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1) readOnly_ = true;
    sqlite3_busy_timeout(db_, kOpenWaitMs);

    Verdict v = judged ? Verdict::Damaged : Judge(why);
    if (v == Verdict::Ours && !LoadAll(why)) {
        const int rc = sqlite3_errcode(db_);
        v = IsBusy(rc) ? Verdict::Busy : IsDamage(rc) ? Verdict::Damaged : Verdict::Unreadable;
    }
    if (v == Verdict::Unreadable && exists) {
        // The file is there but SQLite cannot read it this way (its folder cannot take the
        // journal files: read-only, or the disk is full): read it as it stands.
        Close();
        values_.clear();
        if (OpenReadOnly(why)) return;
        readOnly_ = false;
        Logf("prefs: cannot read {}: {}; {}", path_, why, kMemory);
        return;
    }

    switch (v) {
    case Verdict::Ours:
    case Verdict::Empty:
        if (readOnly_) {
            Logf("prefs: {} is read-only: its progress is read, but changes this run are not saved", path_);
            return;
        }
        sqlite3_busy_timeout(db_, kWriteWaitMs);
        // A lock met here only delays the first write: it is retried then.
        if (!MakeWritable(v == Verdict::Empty, why) && !IsBusy(sqlite3_errcode(db_))) {
            Close();
            values_.clear();
            if (exists && OpenReadOnly(why)) return;
            Logf("prefs: cannot write to {}: {}; {}", path_, why, kMemory);
        }
        return;
    case Verdict::Foreign:
        Logf("prefs: {} is a database of another program ({}); it is left as it is and {}", path_, why, kMemory);
        break;
    case Verdict::Busy:
        Logf("prefs: {} is locked by another program ({}); it is left as it is and {}, not saved", path_, why,
             kMemory);
        break;
    case Verdict::Damaged:
        Close();
        if (readOnly_) {
            Logf("prefs: {} is damaged ({}) and read-only; it is left as it is and {}", path_, why, kMemory);
            readOnly_ = false;
            return;
        }
        SetAside(why);
        if (!setAside_.empty() && fs::status(path_, ec).type() == fs::file_type::not_found) {
            values_.clear();
            Open();
            return;
        }
        Logf("prefs: {}", kMemory);
        return;
    case Verdict::Unreadable:
        Logf("prefs: cannot read {}: {}; {}", path_, why, kMemory);
        break;
    }
    Close();
    readOnly_ = false;
    values_.clear();
}

// Reads the file as it stands, without its journal files and without changing
// anything, when it cannot be opened the usual way; changes then stay in memory.
bool PrefStore::OpenReadOnly(const std::string& reason) {
    std::string why;
    if (sqlite3_open_v2(FileUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    Verdict v = Judge(why);
    if (v == Verdict::Ours && !LoadAll(why)) v = Verdict::Unreadable;
    if (v != Verdict::Ours && v != Verdict::Empty) {
        Close();
        values_.clear();
        return false;
    }
    readOnly_ = true;
    if (access(path_.c_str(), W_OK) != 0)
        Logf("prefs: {} is read-only: its progress is read, but changes this run are not saved", path_);
    else
        Logf("prefs: {} cannot be written here ({}): its progress is read, but changes this run are not saved", path_,
             reason);
    return true;
}

// Judges (and with `load`, reads) a copy of the file and its -wal in a folder of its
// own, so that nothing of the real file changes whatever it turns out to be.
PrefStore::Verdict PrefStore::JudgeCopy(bool load, std::string& why) {
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "freekick-judge-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) {
        why = fmt::format("no folder to judge a copy in: {}", std::strerror(errno));
        return Verdict::Unreadable;
    }
    const fs::path copyDir = tmpl;
    const fs::path copy = copyDir / "prefs.sqlite3";
    const std::string real = InspectPath(path_).resolved;
    fs::copy_file(real, copy, ec);
    struct stat wal {};
    if (!ec && ::lstat((real + "-wal").c_str(), &wal) == 0 && S_ISREG(wal.st_mode))
        fs::copy_file(real + "-wal", copy.string() + "-wal", ec);
    Verdict v = Verdict::Unreadable;
    if (ec) {
        why = fmt::format("cannot copy it to judge it: {}", ec.message());
    } else {
        sqlite3* saved = db_;
        db_ = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            v = Judge(why);
            if (v == Verdict::Ours && load && !LoadAll(why)) v = Verdict::Unreadable;
        } else {
            why = OneLine(sqlite3_errmsg(db_));
        }
        sqlite3_close(db_);
        db_ = saved;
    }
    fs::remove_all(copyDir, ec);
    return v;
}

PrefStore::Verdict PrefStore::Judge(std::string& why) {
    auto failed = [&](int rc) {
        why = OneLine(sqlite3_errmsg(db_));
        if (IsBusy(rc)) return Verdict::Busy;
        return IsDamage(rc) ? Verdict::Damaged : Verdict::Unreadable;
    };
    // Read-only questions only: nothing in the file changes before it is known to be ours.
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &q, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(q);
    const std::string check = rc == SQLITE_ROW ? Text(q, 0) : "";
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) return failed(sqlite3_errcode(db_));
    if (check != "ok") {
        // Its findings, one a line after a heading: how many, and the first.
        std::vector<std::string> found;
        for (size_t a = 0, b; a < check.size(); a = b + 1) {
            b = check.find('\n', a);
            if (b == std::string::npos) b = check.size();
            const std::string line = check.substr(a, b - a);
            if (!line.empty() && line.rfind("***", 0) != 0) found.push_back(line);
        }
        why = found.size() <= 1 ? "the integrity check found: " + OneLine(found.empty() ? check : found[0])
                                : fmt::format("the integrity check found {} faults, the first: {}", found.size(),
                                              OneLine(found[0]));
        return Verdict::Damaged;
    }

    rc = sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                            -1, &q, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    bool hasPrefs = false;
    std::string other;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const std::string type = Text(q, 0), name = Text(q, 1);
        if (type == "table" && name == "prefs") hasPrefs = true;
        else if (other.empty()) other = type + " '" + name + "'";
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return failed(sqlite3_errcode(db_));
    if (!other.empty()) {
        why = "it holds " + other;
        return Verdict::Foreign;
    }
    if (!hasPrefs) return Verdict::Empty;

    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &q, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    std::string shape;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
        shape += Text(q, 1) + " " + Text(q, 2) + " " + std::to_string(sqlite3_column_int(q, 5)) + ";";
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return failed(sqlite3_errcode(db_));
    if (shape != "key TEXT 1;value INTEGER 0;") {
        why = "its table 'prefs' has other columns";
        return Verdict::Foreign;
    }
    return Verdict::Ours;
}

bool PrefStore::MakeWritable(bool fresh, std::string& why) {
    sqlite3_stmt* q = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &q, nullptr) == SQLITE_OK &&
              sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    ok = ok && Exec(db_, "PRAGMA synchronous=FULL");
    if (ok && fresh)
        ok = Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    ok = ok && sqlite3_prepare_v2(db_,
                   "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   -1, &upsert_, nullptr) == SQLITE_OK;
    if (!ok) why = OneLine(sqlite3_errmsg(db_));
    return ok;
}

bool PrefStore::LoadAll(std::string& why) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) {
        why = OneLine(sqlite3_errmsg(db_));
        return false;
    }
    values_.clear();
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
        const std::string key = reinterpret_cast<const char*>(k);
        double v = 0;
        switch (sqlite3_column_type(q, 1)) {
        case SQLITE_INTEGER: v = double(sqlite3_column_int64(q, 1)); break;
        case SQLITE_FLOAT: v = std::trunc(sqlite3_column_double(q, 1)); break;
        default:
            Logf("prefs: '{}' in {} holds '{}', not a number; it reads as absent", key, path_, Text(q, 1));
            continue;
        }
        if (std::isnan(v)) {
            Logf("prefs: '{}' in {} is not a number; it reads as absent", key, path_);
            continue;
        }
        const int held = v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
        if (double(held) != v || sqlite3_column_type(q, 1) != SQLITE_INTEGER)
            Logf("prefs: '{}' in {} holds {}, outside the whole numbers the game keeps; it reads as {}", key, path_,
                 Text(q, 1), held);
        values_[key] = held;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        why = OneLine(sqlite3_errmsg(db_));
        values_.clear();
        return false;
    }
    return true;
}

void PrefStore::SetAside(const std::string& why) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    std::string target = path_ + ".bad-" + stamp;
    for (int i = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++i)
        target = path_ + ".bad-" + stamp + "-" + std::to_string(i);
    // Only ever a regular file (or the link itself) is moved, never a folder or a device.
    std::string trouble;
    if (fs::status(path_, ec).type() != fs::file_type::regular || !SetAsideFile(path_, target, trouble)) {
        if (trouble.empty()) trouble = "it is not a regular file; it is left as it is";
        Logf("prefs: {} is damaged ({}); {}", path_, why, trouble);
        return;
    }
    // Its journal files belong to it, not to the fresh database.
    for (const char* side : {"-wal", "-shm", "-journal"})
        if (fs::symlink_status(path_ + side, ec).type() == fs::file_type::regular)
            SetAsideFile(path_ + side, target + side, trouble);
    setAside_ = target;
    Logf("prefs: {} is damaged ({}); it was moved to {} and the game starts with defaults", path_, why, target);
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PrefStore::WriteDirty() {
    if (dirty_.empty()) return true;
    lastTry_ = Now();
    std::string why;
    // Not made writable at open (a lock then): the table is made here if the file had none.
    if (!upsert_ && !MakeWritable(true, why)) {
        lastError_ = why;
        return false;
    }
    // The error is read before anything else runs: a rollback would replace it with its own.
    auto fail = [&] {
        lastError_ = OneLine(sqlite3_errmsg(db_));
        return false;
    };
    const bool txn = dirty_.size() > 1; // kept changes reach the file together
    if (txn && !Exec(db_, "BEGIN IMMEDIATE")) return fail();
    std::map<std::string, std::string> refused;
    for (const std::string& key : dirty_) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert_, 2, values_[key]);
        const int rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE) {
            const std::string error = OneLine(sqlite3_errmsg(db_));
            sqlite3_reset(upsert_);
            // A key the file itself refuses (a constraint of its own) does not hold back the
            // others: only that statement is undone.  Anything else undoes the whole write.
            if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_TOOBIG || (rc & 0xff) == SQLITE_MISMATCH) {
                refused[key] = error;
                continue;
            }
            lastError_ = error;
            if (txn && sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
            return false;
        }
        sqlite3_reset(upsert_);
    }
    if (txn && !Exec(db_, "COMMIT")) {
        fail();
        if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
        return false;
    }
    dirty_.clear();
    for (auto& [key, error] : refused) refused_[key] = error;
    return true;
}

bool PrefStore::Flush() {
    if (!db_ || readOnly_) return dirty_.empty();
    const size_t kept = dirty_.size();
    if (!WriteDirty()) {
        // While a lock lasts, later writes try once without waiting: a burst of writes
        // must not add up to seconds on the caller's thread.
        sqlite3_busy_timeout(db_, 0);
        return false;
    }
    if (kept) sqlite3_busy_timeout(db_, kWriteWaitMs);
#ifdef __EMSCRIPTEN__
    // In a browser the file lives in memory until the page copies its folder to IndexedDB.
    if (kept) EM_ASM({ if (Module.fkPersist) Module.fkPersist(); });
#endif
    if (kept && writeTroubleLogged_) Logf("prefs: the {} kept change(s) reached {}", kept, path_);
    writeTroubleLogged_ = false;
    Report("");
    return true;
}

void PrefStore::Tick() {
    if (dirty_.empty() || !db_ || readOnly_) return;
    if (Now() - lastTry_ < kRetrySeconds) return;
    Flush();
}

void PrefStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    if (!db_ || readOnly_) return;
    dirty_.insert(key);
    refused_.erase(key);
    if (Flush() || writeTroubleLogged_) return;
    writeTroubleLogged_ = true;
    Logf("prefs: writing '{}' to {} failed: {}; the value is kept and tried again about every second", key, path_,
         lastError_);
}

PrefStore* Prefs::store() {
    World* w = World::currentOrNull();
    return w ? w->service<PrefStore>() : nullptr;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    PrefStore* s = store();
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}

// Without a current World or a store in it, the value is dropped silently.
void Prefs::SetInt(const std::string& key, int value) {
    if (PrefStore* s = store()) s->SetInt(key, value);
}

bool Prefs::Flush() {
    PrefStore* s = store();
    return s ? s->Flush() : true;
}

// Adds in 64 bits so the sum cannot overflow, then clamps it: 2147483640 plus 10 is held at
// 2147483647 and logged. The result is returned even when there is no store to keep it.
int Prefs::AddInt(const std::string& key, int delta) {
    const int64_t now = GetInt(key);
    const int64_t sum = now + delta;
    const int held = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
    if (held != sum) Logf("prefs: '{}' is held at {}: {} plus {} is beyond what it can keep", key, held, now, delta);
    SetInt(key, held);
    return held;
}

} // namespace eng

#ifdef __EMSCRIPTEN__
// The page calls this when it is hidden or left (visibilitychange, pagehide), before it
// copies the save folder to IndexedDB: 1 when nothing is left pending.
extern "C" EMSCRIPTEN_KEEPALIVE int freekick_flush_prefs() { return eng::Prefs::Flush() ? 1 : 0; }
#endif
