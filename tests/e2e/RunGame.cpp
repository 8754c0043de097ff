/*
 * Runs the game's binary as a child process through the shell and turns what it printed into a
 * GameRun that tests can search. RunGame builds one command line, with the session and standard
 * error going through files from TempPath, reads standard output to its end and only then takes
 * the exit status. The GameRun methods search the collected lines afterwards and start nothing
 * themselves.
 */
#include "RunGame.h"
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string TempPath(const std::string& name) {
    // Null outside a running test, so this may only be called while one runs.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fk-e2e-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // A folder left by an earlier run whose process had the same id is emptied the first
    // time a test asks for it, so no test starts from another run's files.
    static std::mutex m;
    static std::set<std::filesystem::path> prepared;
    const std::lock_guard<std::mutex> lock(m);
    if (prepared.insert(dir).second) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

static std::string Quote(const std::string& s) {
    std::string out = "'";
    // A single quote can't be escaped inside single quotes, so the string is closed, a quote added
    // and the string reopened: a'b becomes 'a'\''b'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

GameRun RunGame(const std::vector<std::string>& args, const std::string& session, const std::string& env) {
    // Numbered files, so two runs of one test (a size on each thread) never share one.
    static std::atomic<int> runs{0};
    const std::string suffix = "-" + std::to_string(runs++);
    // Unlike the arguments, env stays unquoted so that the shell splits it into words.
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + Quote(FK_FREEKICK_BIN);
    for (auto& a : args) cmd += " " + Quote(a);
    if (!session.empty()) {
        const std::string path = TempPath("session" + suffix + ".jsonl");
        // The temporary stream closes at the end of this statement, so the session is complete on
        // disk before the game starts.
        std::ofstream(path) << session;
        cmd += " --input " + Quote(path);
    }
    const std::string errPath = TempPath("stderr" + suffix + ".txt");
    cmd += " 2>" + Quote(errPath);
    GameRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    std::string out;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    // A run ended by a signal has no exit code and reports -1, the same as one that never started.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) run.lines.push_back(l);
    std::ifstream e(errPath);
    run.err.assign(std::istreambuf_iterator<char>(e), {});
    return run;
}

nlohmann::json GameRun::Dump(const std::string& kind, size_t n) const {
    const std::string tag = "DUMP " + kind + " ";
    // The count n drops only on lines that carry the tag, so n = 1 skips one matching line and
    // returns the second.
    for (auto& l : lines)
        if (l.rfind(tag, 0) == 0 && n-- == 0) return nlohmann::json::parse(l.substr(tag.size()));
    return nullptr;
}

bool GameRun::Has(const std::string& line) const {
    for (auto& l : lines) if (l == line) return true;
    return false;
}

std::string GameRun::Output() const {
    std::string text;
    for (auto& l : lines) text += l + "\n";
    return text + err;
}

nlohmann::json GameRun::Object(const nlohmann::json& scene, const std::string& name) {
    if (scene.is_null()) return nullptr;
    for (auto& o : scene["objects"]) if (o["name"] == name) return o;
    return nullptr;
}
