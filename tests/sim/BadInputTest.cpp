// The simulator under bad input: checkpoints that are not ours, of another build, seed
// or run, or in use; paths that are folders or devices; JSON nested without end or
// holding numbers beyond a double; outputs that cannot be written; runs too big to
// plan.  Each is refused with status 2 before a kick is played, naming the file, and
// leaves every file it was given as it was.
#include "tools/sim/Fit.h"
#include "tools/sim/Sweep.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Shell(const std::string& cmd, std::string* out = nullptr) {
    std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kSim = std::string(FK_SIM_BIN) + " --no-progress --threads 2 ";

// Every row's files in a folder of its own.
struct Folder {
    std::string path;
    Folder() {
        char tmpl[] = "/tmp/fk-sim-bad-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(*this / name, std::ios::binary) << text;
        return *this / name;
    }
    // Outputs of a run, inside the folder.
    std::string Outs() const { return " --csv " + *this / "o.csv" + " --svg " + *this / "o.svg "; }
};

// Refused with status 2 naming `mustSay`, having played nothing.
void Refused(const std::string& args, const std::string& mustSay, const Folder& d) {
    std::string out;
    EXPECT_EQ(Shell(kSim + args, &out), 2) << args << "\n" << out;
    EXPECT_NE(out.find(mustSay), std::string::npos) << out;
    EXPECT_EQ(out.find("kicks per second"), std::string::npos) << "kicks were played: " << out;
    EXPECT_FALSE(fs::exists(d / "o.csv"));
}

} // namespace

struct BadRun {
    const char* name;
    std::function<void(const Folder&)> run;
};

class SimBadInput : public ::testing::TestWithParam<BadRun> {};

TEST_P(SimBadInput, RefusedWithStatusTwoAndEveryFileLeftAsItWas) {
    const Folder d;
    GetParam().run(d);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimBadInput, ::testing::Values(
    BadRun{"resume_on_a_text_without_a_newline", [](const Folder& d) {
        const std::string f = d.Write("notes.txt", "my notes, no newline");
        Refused("--kicks 112 --resume " + f + d.Outs(), "not a freekick-sim checkpoint", d);
        EXPECT_EQ(Read(f), "my notes, no newline");
    }},
    BadRun{"resume_on_a_text", [](const Folder& d) {
        const std::string f = d.Write("notes.txt", "line one\nline two\n");
        Refused("--kicks 112 --resume " + f + d.Outs(), "line 1", d);
        EXPECT_EQ(Read(f), "line one\nline two\n");
    }},
    BadRun{"checkpoint_at_a_folder", [](const Folder& d) {
        fs::create_directories(d / "c/inside");
        Refused("--kicks 112 --checkpoint " + d / "c" + d.Outs(), "folder", d);
        EXPECT_TRUE(fs::is_directory(d / "c/inside"));
        EXPECT_FALSE(fs::exists(d / "c.previous"));
    }},
    BadRun{"checkpoint_at_a_device", [](const Folder& d) {
        // A node of the test's own (as /dev/full is), never a real one.
        if (mknod((d / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "cannot make a device node here (needs root)";
        Refused("--kicks 112 --checkpoint " + d / "full" + d.Outs(), "device", d);
        EXPECT_EQ(fs::symlink_status(d / "full").type(), fs::file_type::character);
        EXPECT_FALSE(fs::exists(d / "full.previous"));
    }},
    BadRun{"checkpoint_at_a_file_of_something_else", [](const Folder& d) {
        const std::string f = d.Write("thesis.tex", "\\chapter{One}\n");
        Refused("--kicks 112 --checkpoint " + f + d.Outs(), "not a freekick-sim checkpoint", d);
        EXPECT_EQ(Read(f), "\\chapter{One}\n");
        EXPECT_FALSE(fs::exists(f + ".previous"));
    }},
    // A checkpoint of other assets (faster dive clips): never taken for this build's.
    BadRun{"resume_from_other_assets", [](const Folder& d) {
        const char* res = std::getenv("FREEKICK_RESOURCES");
        ASSERT_TRUE(res && *res);
        fs::create_directories(d / "res");
        for (const auto& e : fs::directory_iterator(res))
            if (e.path().filename() != "Keeper") fs::create_directory_symlink(e.path(), d / ("res/" + e.path().filename().string()));
        fs::copy(fs::path(res) / "Keeper", d / "res/Keeper", fs::copy_options::recursive);
        { std::ofstream(d / "res/Keeper/keeper.json", std::ios::app) << "\n"; }
        const std::string c = d / "other.checkpoint";
        ASSERT_EQ(Shell("FREEKICK_RESOURCES=" + d / "res" + " " + kSim + "--kicks 112 --checkpoint " + c + " --csv " +
                        d / "first.csv --svg " + d / "first.svg"), 0);
        const std::string before = Read(c);
        Refused("--kicks 112 --resume " + c + d.Outs(), "another build", d);
        EXPECT_EQ(Read(c), before);
    }},
    BadRun{"resume_with_another_seed_or_another_run", [](const Folder& d) {
        const std::string c = d / "mine.checkpoint";
        ASSERT_EQ(Shell(kSim + "--kicks 112 --seed 3 --checkpoint " + c + " --csv " + d / "first.csv --svg " +
                        d / "first.svg"), 0);
        const std::string before = Read(c);
        Refused("--kicks 112 --seed 4 --resume " + c + d.Outs(), "--seed 3", d);
        Refused("--kicks 224 --seed 3 --resume " + c + d.Outs(), "no item of this run", d);
        EXPECT_EQ(Read(c), before);
    }},
    BadRun{"checkpoint_in_use_by_another_run", [](const Folder& d) {
        const std::string c = d / "busy.checkpoint";
        ASSERT_EQ(Shell(kSim + "--kicks 112 --checkpoint " + c + " --csv " + d / "first.csv --svg " + d / "first.svg"),
                  0);
        const std::string before = Read(c);
        const int fd = open(c.c_str(), O_RDONLY);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // as a rank left alive would hold it
        Refused("--kicks 112 --resume " + c + d.Outs(), "in use", d);
        Refused("--kicks 112 --checkpoint " + c + d.Outs(), "in use", d);
        close(fd);
        EXPECT_EQ(Read(c), before);
        EXPECT_FALSE(fs::exists(c + ".previous"));
    }},
    BadRun{"json_nested_without_end", [](const Folder& d) {
        const std::string deep = d.Write("deep.json", std::string(100000, '['));
        Refused("--sweep " + deep + d.Outs(), "nested deeper", d);
        Refused("--fit " + deep + d.Outs(), "nested deeper", d);
    }},
    BadRun{"numbers_beyond_a_double", [](const Folder& d) {
        const std::string sweep =
            d.Write("s.json", R"({"variants": [{"name": "a", "set": {"keeper.all.flyDistance": 1e400}}]})");
        Refused("--sweep " + sweep + d.Outs(), sweep + ": variants[0].set.keeper.all.flyDistance: the number 1e400", d);
        const std::string fit = d.Write("f.json", R"({"target": [0.5, 1e400]})");
        Refused("--fit " + fit + d.Outs(), fit + ": target[1]: the number 1e400", d);
    }},
    BadRun{"sweep_that_is_a_folder", [](const Folder& d) {
        fs::create_directories(d / "sweeps");
        Refused("--sweep " + d / "sweeps" + d.Outs(), d / "sweeps' is a folder", d);
    }},
    // Outputs are checked before the first kick, and none may be an input.
    BadRun{"outputs_that_cannot_be_written", [](const Folder& d) {
        const std::string c = " --checkpoint " + d / "c.checkpoint";
        Refused("--kicks 112 --csv /nonexistent/x.csv --svg " + d / "o.svg" + c, "--csv", d);
        Refused("--kicks 112 --csv " + d / "o.csv --svg " + d / "o.csv" + c, "--svg", d);
        const std::string sweep = d.Write("s.json", R"([{"name": "a", "set": {"keeper.all.delayFactor": 1}}])");
        const std::string before = Read(sweep);
        Refused("--sweep " + sweep + " --csv " + sweep + " --svg " + d / "o.svg" + c, "the sweep being read", d);
        EXPECT_EQ(Read(sweep), before);
        EXPECT_FALSE(fs::exists(d / "c.checkpoint"));
        EXPECT_FALSE(fs::exists(d / "o.svg"));
    }},
    // The run's size is said before it starts; beyond the bound it needs --long-run,
    // and the checkpoint already there stays where it is.
    BadRun{"runs_beyond_the_bound", [](const Folder& d) {
        const std::string c = d / "kept.checkpoint";
        ASSERT_EQ(Shell(kSim + "--kicks 112 --checkpoint " + c + " --csv " + d / "first.csv --svg " + d / "first.svg"),
                  0);
        const std::string before = Read(c);
        Refused("--kicks 1099511627776 --checkpoint " + c + d.Outs(), "--long-run", d);
        std::string grid = R"({"grid": {"kicks": 1000000, "axes": [{"name": "keeper.all.delayFactor", "values": [)";
        for (int i = 0; i < 901; ++i) grid += (i ? ", " : "") + std::to_string(0.5 + i * 0.0005);
        grid += "]}]}}";
        std::string out;
        EXPECT_EQ(Shell(kSim + "--sweep " + d.Write("grid.json", grid) + " --checkpoint " + c + d.Outs(), &out), 2);
        EXPECT_NE(out.find("901020000 kicks on 2 thread(s)"), std::string::npos) << out;
        EXPECT_NE(out.find("about"), std::string::npos) << out;
        EXPECT_EQ(Read(c), before);
        EXPECT_FALSE(fs::exists(c + ".previous"));
    }}),
    [](const auto& i) { return std::string(i.param.name); });

// A run allowed to be long is played a slice at a time: it starts at once and records
// items without planning all of it first (2^40 kicks would need tens of gigabytes).
TEST(SimLongRun, AHugeRunStartsWithoutPlanningItAll) {
    const Folder d;
    const std::string c = d / "huge.checkpoint";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string cmd = "exec " + kSim + "--long-run --kicks 1099511627776 --checkpoint " + c + d.Outs() +
                                " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int lines = 0;
    for (int i = 0; i < 3000 && lines < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string text = Read(c);
        lines = int(std::count(text.begin(), text.end(), '\n'));
    }
    int status = 0;
    const bool ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_FALSE(ended) << "the run ended by itself (status " << status << ")";
    EXPECT_GE(lines, 3) << "no items recorded";
}

// A rank with other assets (another build's dive clips) gets no work: the run stops and
// names it, before its kicks could be merged with the others'.
TEST(SimMpi, ARankOfAnotherBuildIsRefusedAtTheHandshake) {
    const std::string mpirun = FK_SIM_MPIEXEC;
    if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
    const Folder d;
    const char* res = std::getenv("FREEKICK_RESOURCES");
    ASSERT_TRUE(res && *res);
    fs::create_directories(d / "res");
    for (const auto& e : fs::directory_iterator(res))
        if (e.path().filename() != "Keeper")
            fs::create_directory_symlink(e.path(), d / ("res/" + e.path().filename().string()));
    fs::copy(fs::path(res) / "Keeper", d / "res/Keeper", fs::copy_options::recursive);
    { std::ofstream(d / "res/Keeper/keeper.json", std::ios::app) << "\n"; }
    // As in the other MPI test: Open MPI's own allocations are left out of the leak check.
    const std::string env = "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_btl=self,vader "
                            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ";
    const std::string args = " --no-progress --threads 1 --kicks 224 --checkpoint " + d / "m.checkpoint" + d.Outs();
    std::string out;
    const int status = Shell(env + mpirun + " --oversubscribe -np 1 -x FREEKICK_RESOURCES=" + res + " " FK_SIM_BIN +
                                 args + " : -np 1 -x FREEKICK_RESOURCES=" + d / "res" + " " FK_SIM_BIN + args, &out);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("rank 1 runs another build"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(d / "o.csv"));
}

// Mangled sweeps and fit targets: every one is either read or refused with a message
// naming the file; nothing escapes as an exception or brings the parser down.
TEST(SimJsonFuzz, MangledInputsAreReadOrRefusedNamingTheFile) {
    const std::string sweep = R"({"kicks": 112, "variants": [{"name": "a", "wall": "on",
        "set": {"keeper.all.delayFactor": 1.5}}], "grid": {"name": "g", "axes": [{"name": "wall",
        "values": ["on", "off"]}, {"name": "keeper.3.flyDistance", "values": [2.1, 2.6]}]}})";
    const std::string fit = R"({"shooting": 1, "wall": "both", "kicks": 64, "rounds": 3,
        "target": {"0": 0.8, "5": 0.5}, "limits": {"moveSpeed": 5}})";
    const std::string pieces[] = {"[", "]", "{", "}", "\"", ",", ":", "1e400", "-1", "null", "\\u0000", "[[[[", "}}}"};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string text = i % 2 ? sweep : fit;
        for (int k = 0, edits = 1 + int(next() % 4); k < edits; ++k) {
            const size_t at = next() % (text.size() + 1);
            switch (next() % 3) {
            case 0: text.insert(at, pieces[next() % std::size(pieces)]); break;
            case 1: text.erase(at, next() % 6); break;
            default: if (at < text.size()) text[at] = char(next() % 128); break;
            }
        }
        std::string error;
        bool ok = false;
        try {
            if (i % 2) {
                std::vector<sim::Variant> v;
                ok = sim::ParseSweep(text, "fuzz.json", 112, v, error);
            } else {
                sim::FitTarget t;
                ok = sim::ParseFitTarget(text, "fuzz.json", t, error);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "escaped: " << e.what() << "\n" << text;
            continue;
        }
        if (!ok) {
            EXPECT_EQ(error.rfind("fuzz.json", 0), 0u) << error << "\n" << text;
        }
    }
}
