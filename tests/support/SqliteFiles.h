#pragma once
// Saved-progress files as another program sees them: their bytes, SQL run on a connection
// of its own, and another process holding a lock on them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <csignal>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs SQL on its own connection (as another program would).  `keepWal`: closed as a
/// program that is killed would leave it, its frames still in the -wal.
inline void Sql(const std::string& path, const std::string& sql, bool keepWal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

/// Another process that opens the file, runs `sql` to take a lock (by default a write
/// lock), and holds it until released (or for `holdMs`).
class Locker {
public:
    explicit Locker(const std::string& path, const std::string& sql = "BEGIN IMMEDIATE; UPDATE prefs SET value = value",
                    int holdMs = -1) {
        std::signal(SIGPIPE, SIG_IGN); // a holder that already let go reads no release
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
                          ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            pollfd p{release[0], POLLIN, 0};
            poll(&p, 1, holdMs);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char ok = 'n';
        held_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~Locker() { Release(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;
    bool held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        if (write(releaseFd_, "x", 1) != 1) {}
        close(releaseFd_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool held_ = false;
};

} // namespace support
