// The output module the store and every writer rely on: what a path resolves to
// (through links, also to a file not there yet), which files count as the same (hard
// links), what may be written, how a file is replaced and what may be set aside.
#include "engine/files/InputFile.h"
#include "engine/files/OutputPath.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary, so no byte is translated. A file that cannot be opened gives an
// empty string, so comparing with non-empty text also fails when the file is missing.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for one case. mkdtemp writes the chosen name over the X's, which is why the
// template is a local array and not a pointer to a literal.
struct Dir {
    std::string path;
    Dir() {
        char tmpl[] = "/tmp/fk-outputs-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Dir() {
        // With an error code, remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Joins as plain text without normalising, so a spelling such as real/../real reaches the
    // tested code as written.
    std::string operator/(const std::string& n) const { return path + "/" + n; }
};

} // namespace

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct PathCase {
    const char* name;
    std::function<void(const Dir&)> check;
};

class OutputPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(OutputPaths, EveryOutputIsJudgedByWhereItLeads) {
    // An ASSERT that fails inside check returns only from that lambda; the folder is still removed
    // when this body ends.
    const Dir d;
    GetParam().check(d);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputPaths, ::testing::Values(
    PathCase{"a_database_and_its_journals_through_any_spelling_or_link", [](const Dir& d) {
        fs::create_directories(d / "real");
        std::ofstream(d / "real/p.sqlite3") << "db";
        fs::create_symlink(d / "real/p.sqlite3", d / "link.sqlite3");
        fs::create_symlink(d / "real/p.sqlite3-wal", d / "future");  // leads where the -wal will be
        fs::create_hard_link(d / "real/p.sqlite3", d / "hard");
        OutputGuard g;
        // Protection is asked for through the link, while most paths below use the real name. No
        // journal file exists yet, so those can be matched only by resolved path; the hard link
        // shares no name with the database and can be matched only by file identity.
        g.ProtectDatabase(d / "link.sqlite3", "the progress");
        std::string why;
        for (const std::string& p : {d / "link.sqlite3", d / "real/p.sqlite3", d / "real/../real/p.sqlite3-shm",
                                     d / "real/p.sqlite3-wal", d / "link.sqlite3-journal", d / "future", d / "hard"})
            EXPECT_FALSE(g.Check(p, OutputGuard::Kind::Stream, why)) << p;
        // Holds the reason from the last path in the loop, the hard link.
        EXPECT_NE(why.find("the progress"), std::string::npos) << why;
        // A neighbour with the same stem is allowed: the protection covers neither the whole
        // folder nor every name starting with "p.".
        EXPECT_TRUE(g.Check(d / "real/p.log", OutputGuard::Kind::Stream, why)) << why;
    }},
    PathCase{"only_files_are_replaced_streams_may_go_to_devices", [](const Dir& d) {
        fs::create_directories(d / "folder");
        ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
        OutputGuard g;
        std::string why;
        EXPECT_FALSE(g.Check(d / "folder", OutputGuard::Kind::Stream, why));
        EXPECT_FALSE(g.Check(d / "fifo", OutputGuard::Kind::File, why));
        EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
        EXPECT_TRUE(g.Check(d / "fifo", OutputGuard::Kind::Stream, why)) << why;
        EXPECT_FALSE(g.Check(d / "missing/x.csv", OutputGuard::Kind::File, why));
        EXPECT_NE(why.find("does not exist"), std::string::npos) << why;
        // No guard is asked first here: ReplaceFile has to refuse by itself, and the type check
        // after it shows that nothing was renamed over the FIFO.
        EXPECT_FALSE(ReplaceFile(d / "fifo", "x", why));
        EXPECT_EQ(fs::symlink_status(d / "fifo").type(), fs::file_type::fifo);
        // Where the node cannot be made, the case ends here and is judged on the checks above.
        if (mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return;  // needs root
        EXPECT_FALSE(g.Check(d / "null", OutputGuard::Kind::File, why));
        EXPECT_FALSE(ReplaceFile(d / "null", "x", why));
        EXPECT_EQ(fs::symlink_status(d / "null").type(), fs::file_type::character);
    }},
    PathCase{"a_replaced_file_keeps_its_link_and_mode_and_leaves_nothing_beside", [](const Dir& d) {
        std::ofstream(d / "target.csv") << "old";
        // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a
        // replacement that forgot to copy the mode would show.
        fs::permissions(d / "target.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink(d / "target.csv", d / "out.csv");
        std::string why;
        ASSERT_TRUE(ReplaceFile(d / "out.csv", "new", why)) << why;
        // Renaming a new file over out.csv itself would turn the link into a regular file and
        // leave target.csv with "old".
        EXPECT_TRUE(fs::is_symlink(d / "out.csv"));
        EXPECT_EQ(Bytes(d / "target.csv"), "new");
        EXPECT_EQ(fs::status(d / "target.csv").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // target.csv and out.csv make two entries; a temporary file left behind would make three.
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(d.path)) ++n;
        EXPECT_EQ(n, 2u);
    }},
    PathCase{"set_aside_moves_only_a_file_and_never_over_one", [](const Dir& d) {
        std::ofstream(d / "bad") << "bad";
        std::ofstream(d / "taken") << "keep";
        fs::create_directories(d / "folder");
        std::string why;
        // A bare POSIX rename would silently overwrite "taken", so the refusal has to come from
        // SetAsideFile.
        EXPECT_FALSE(SetAsideFile(d / "bad", d / "taken", why));
        EXPECT_EQ(Bytes(d / "taken"), "keep");
        // The name folder.bad is free, so only the type of the source can cause this refusal.
        EXPECT_FALSE(SetAsideFile(d / "folder", d / "folder.bad", why));
        EXPECT_TRUE(fs::is_directory(d / "folder"));
        ASSERT_TRUE(SetAsideFile(d / "bad", d / "bad.old", why)) << why;
        EXPECT_FALSE(fs::exists(d / "bad"));
        EXPECT_EQ(Bytes(d / "bad.old"), "bad");
    }},
    PathCase{"inputs_are_bounded_regular_files", [](const Dir& d) {
        std::ofstream(d / "small") << "12345";
        // Nothing opens the write end, so a blocking open for reading would hang the test.
        ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
        std::string text, why;
        // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4, and
        // the message then names the limit.
        EXPECT_TRUE(ReadInputFile(d / "small", 5, text, why)) << why;
        EXPECT_EQ(text, "12345");
        EXPECT_FALSE(ReadInputFile(d / "small", 4, text, why));
        EXPECT_NE(why.find("4 bytes"), std::string::npos) << why;
        EXPECT_FALSE(ReadInputFile(d / "fifo", 100, text, why));  // returns at once: no writer is waited for
        EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
        EXPECT_FALSE(ReadInputFile(d.path, 100, text, why));
        EXPECT_NE(why.find("folder"), std::string::npos) << why;
    }}),
    [](const auto& i) { return std::string(i.param.name); });
