// Sweeps, the fitted curve, checkpoints and runs across processes: the named tuning
// values and the files that name them, the reports, a run stopped by kill -9 and
// resumed, and the same CSV from one process and from three MPI ranks.
#include "tools/sim/Checkpoint.h"
#include "tools/sim/Executor.h"
#include "tools/sim/Fit.h"
#include "tools/sim/Sweep.h"
#include "tools/sim/SweepReport.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A folder of this test process's own, removed when the process ends.
std::string TempDir() {
    // The folder is made on the first call, shared by the tests that run in this process, and
    // removed by the destructor at normal exit. Tests therefore use different file names, or reuse
    // one on purpose, as the checkpoint test does with a.checkpoint.
    struct Dir {
        std::string path;
        Dir() {
            char tmpl[] = "/tmp/fk-sim-test-XXXXXX";
            path = mkdtemp(tmpl);
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir;
    return dir.path;
}

// Replaces an earlier file of the same name. The stream is a temporary, flushed and closed at the
// end of its statement, so a program started with the returned path finds the whole text.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Gives an empty string for a file that does not exist. The kill test relies on this: it polls the
// checkpoint before the child may have created it.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; its exit status and what it printed (both streams).
int Shell(const std::string& cmd, std::string* out = nullptr) {
    std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int status = pclose(p);
    if (out) *out = text;
    // A command ended by a signal has no exit status and gives -1, like a failed popen, so it
    // matches neither the 0 nor the 2 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is in "aaa"
// twice. With a newline as needle it gives the number of finished lines, which leaves out a last
// line that was cut short.
size_t Count(const std::string& s, const std::string& needle) {
    size_t n = 0;
    for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1)) ++n;
    return n;
}

} // namespace

TEST(Tables, TheGameTablesAndNamedValues) {
    const sim::Tables& g = sim::GameTables();
    // Read from the game's components: level 0, 1 and 12 of the keeper table, the shooter's first row.
    EXPECT_EQ(g.keeper[0], (sim::KeeperRow{1.2f, 0.2f, 0.5f, 0.3f, g.keeper[0].diveSpeed}));
    EXPECT_EQ(g.keeper[1], (sim::KeeperRow{1.5f, 0.5f, 0.9f, 0.7f, g.keeper[1].diveSpeed}));
    EXPECT_EQ(g.keeper[12], (sim::KeeperRow{4.0f, 3.0f, 2.1f, 1.0f, g.keeper[12].diveSpeed}));
    // The dive speeds come from the keeper's controllers: the computer levels dive faster
    // and faster, so each has a shorter dive window than the one before.
    for (int k = 1; k <= 12; ++k) {
        const sim::KeeperRow& a = g.keeper[size_t(k - 1)];
        const sim::KeeperRow& b = g.keeper[size_t(k)];
        EXPECT_GT(b.diveSpeed, a.diveSpeed) << k;
        if (k >= 2) {
            EXPECT_LT(b.delayFactor / b.diveSpeed, a.delayFactor / a.diveSpeed) << k;
        }
    }
    ASSERT_EQ(g.shooter.size(), 6u);
    EXPECT_EQ(g.shooter[0], (sim::ShooterRow{16.5f, 2.6f, 2.1f, 2.4f, 4.3f, 0.145f, 0.76f}));
    EXPECT_FLOAT_EQ(g.shooting[2].curveLevel, 0.8f);

    sim::Tables t = g;
    std::string error;
    ASSERT_TRUE(sim::SetNamed(t, "keeper.all.delayFactor", 0.9, error));
    for (const sim::KeeperRow& r : t.keeper) EXPECT_FLOAT_EQ(r.delayFactor, 0.9f);
    ASSERT_TRUE(sim::SetNamed(t, "shooter.5.distance", 40, error));
    ASSERT_TRUE(sim::SetNamed(t, "shooting.3.aim", 0.2, error));
    EXPECT_EQ(*sim::GetNamed(t, "shooter.5.distance"), 40);
    EXPECT_FLOAT_EQ(float(*sim::GetNamed(t, "shooting.3.aim")), 0.2f);
    EXPECT_NE(t.Fingerprint(), g.Fingerprint());
    for (const std::string& name : sim::AllNames()) EXPECT_TRUE(sim::GetNamed(g, name)) << name;

    struct Bad {
        const char* name;
        double value;
        const char* says;
    };
    const Bad bad[] = {{"keeper.14.flyDistance", 1, "no keeper level '14'"},
                       {"keeper.-1.flyDistance", 1, "no keeper level"},
                       {"keeper.3.reach", 1, "no keeper value 'reach'"},
                       {"keeper.3.flyDistance", -0.5, "outside"},
                       {"keeper.3.delayFactor", 1.5, "outside"},
                       {"shooter.6.yMid_Max", 1, "no shooter row '6'"},
                       {"shooting.4.bend", 0.5, "no shooting level"},
                       {"goal.0.width", 1, "no table 'goal'"},
                       {"keeper.flyDistance", 1, "not a tuning value"}};
    for (const Bad& b : bad) {
        sim::Tables x = g;
        std::string why;
        EXPECT_FALSE(sim::SetNamed(x, b.name, b.value, why)) << b.name;
        EXPECT_NE(why.find(b.name), std::string::npos) << why;
        EXPECT_NE(why.find(b.says), std::string::npos) << why;
        EXPECT_EQ(x, g) << b.name;
    }
    sim::Tables y = g;
    ASSERT_TRUE(sim::SetNamed(y, "shooter.2.distance", 30, error));
    EXPECT_NE(sim::CheckTables(y).find("shooter row 3"), std::string::npos) << sim::CheckTables(y);
    EXPECT_EQ(sim::CheckTables(g), "");
}

TEST(Sweep, ListsAndGridsOfVariants) {
    std::vector<sim::Variant> v;
    std::string error;
    ASSERT_TRUE(sim::ParseSweep(R"({"kicks": 300,
        "variants": [{"name": "far reach", "wall": "off", "set": {"keeper.all.flyDistance": 2.5}},
                     {"name": "few", "kicks": 50}],
        "grid": {"name": "g", "set": {"keeper.0.moveSpeed": 1},
                 "axes": [{"name": "keeper.12.delayFactor", "values": [0.5, 1]},
                          {"name": "wall", "values": ["on", "off"]}]}})",
                                "s.json", 1000, v, error))
        << error;
    // The game's own tables come first, then the two listed variants, then the grid: two values
    // times two wall settings is four, so seven in all.
    ASSERT_EQ(v.size(), 1u + 2 + 4);
    EXPECT_EQ(v[0].name, "game");
    EXPECT_EQ(v[0].tables, sim::GameTables());
    EXPECT_EQ(v[0].kicks, 300);
    EXPECT_EQ(v[1].walls, sim::Walls::Off);
    EXPECT_FLOAT_EQ(v[1].tables.keeper[7].flyDistance, 2.5f);
    EXPECT_EQ(v[2].kicks, 50);
    // The first axis changes slowest: entries 3 and 4 have delayFactor 0.5 with the wall on and
    // off, 5 and 6 have 1. The name is the grid's name followed by each axis and its value.
    EXPECT_EQ(v[3].name, "g keeper.12.delayFactor=0.5 wall=on");
    EXPECT_EQ(v[6].name, "g keeper.12.delayFactor=1 wall=off");
    EXPECT_FLOAT_EQ(v[4].tables.keeper[0].moveSpeed, 1.0f);
    EXPECT_FLOAT_EQ(v[4].tables.keeper[12].delayFactor, 0.5f);

    // The jobs: kicks spread over the cells of the variant's wall setting only.
    const std::vector<sim::Job> jobs = sim::JobsOf(v);
    // Jobs stand in the order of the variants, so jobs[1] is "far reach", which has the wall off.
    // Its 300 kicks must add up without a single one in a wall cell.
    EXPECT_EQ(jobs[1].total(), 300);
    for (int c = 0; c < sim::kCells; ++c) {
        if (sim::CellAt(c).wall) {
            EXPECT_EQ(jobs[1].kicks[size_t(c)], 0);
        }
    }
    // A plain list of variants also reads, with the default kicks.
    ASSERT_TRUE(sim::ParseSweep(R"([{"name": "a"}])", "l.json", 77, v, error)) << error;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].kicks, 77);
}

TEST(Sweep, ABadFileNamesTheEntry) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each text is paired with a piece of the message it must cause. Messages give the path to the
    // entry, such as grid.axes[0].values[1]. The shooter.1.distance case passes as a single value
    // and fails on the check between rows, which names row 2.
    const Case cases[] = {
        {R"({"variants": [{"name": "a",)", "not JSON"},
        {R"({"variants": [{"name": "a"}], "kiks": 5})", "unknown entry 'kiks'"},
        {R"({"variants": [{"name": "a"}, {"name": "b", "set": {"keeper.14.flyDistance": 2}}]})",
         "variants[1].set.keeper.14.flyDistance"},
        {R"({"variants": [{"name": "a", "set": {"keeper.2.moveSpeed": "fast"}}]})", "must be a number"},
        {R"({"variants": [{"name": "a", "wall": "sometimes"}]})", "variants[0].wall"},
        {R"({"variants": [{"name": "a", "kicks": 0}]})", "variants[0].kicks"},
        {R"({"variants": [{"set": {}}]})", "needs a \"name\""},
        {R"({"variants": [{"name": "a"}, {"name": "a"}]})", "two variants have this name"},
        {R"({"variants": [{"name": "game"}]})", "kept for the game's own tables"},
        {R"({"variants": [{"name": "a,b"}]})", "commas"},
        {R"({"variants": [{"name": "a", "set": {"shooter.1.distance": 30}}]})", "variants[0]: shooter row 2"},
        {R"({"grid": {"name": "g"}})", "grid.axes"},
        {R"({"grid": {"axes": [{"name": "keeper.1.flyDistance", "values": [1, -3]}]}})",
         "grid.axes[0].values[1]"},
        {R"({"variants": []})", "no variants"},
        {R"(42)", "a list of variants"},
    };
    for (const Case& c : cases) {
        std::vector<sim::Variant> v;
        std::string error;
        EXPECT_FALSE(sim::ParseSweep(c.text, "bad.json", 100, v, error)) << c.text;
        EXPECT_EQ(error.rfind("bad.json", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A failed parse hands back no variants, not even the valid ones before the mistake or the
        // game's own entry.
        EXPECT_TRUE(v.empty());
    }
    // The program stops with status 2 before playing anything, naming the entry.
    const std::string file = Write("bad-sweep.json", R"({"variants": [{"name": "x", "set": {"keeper.3.speed": 1}}]})");
    std::string out;
    EXPECT_EQ(Shell(std::string(FK_SIM_BIN) + " --no-progress --sweep " + file + " --csv " + TempDir() +
                        "/never.csv", &out), 2);
    EXPECT_NE(out.find("variants[0].set.keeper.3.speed"), std::string::npos) << out;
    EXPECT_NE(out.find("no keeper value 'speed'"), std::string::npos) << out;
    EXPECT_EQ(access((TempDir() + "/never.csv").c_str(), F_OK), -1);
}

TEST(SweepReport, EachVariantBesideTheGame) {
    // The result is made by hand rather than played, so the rates are known: 80 % for the game in
    // each cell, 50 % for the walled variant in its wall cells. Cells without the wall stay at
    // zero kicks for that variant.
    std::vector<sim::Variant> v(2);
    v[0].name = "game";
    v[1].name = "walled";
    v[1].walls = sim::Walls::On;
    v[1].set = {{"keeper.all.flyDistance", 3}};
    sim::BatchResult r;
    r.cells.assign(2, std::vector<sim::Tally>(sim::kCells));
    for (int c = 0; c < sim::kCells; ++c) {
        const sim::Cell cell = sim::CellAt(c);
        r.cells[0][size_t(c)] = {100, 80, 10, 10, 0};
        if (cell.wall) r.cells[1][size_t(c)] = {100, 50, 40, 10, 0};
    }
    // 50 % against 80 %: -30 points with Newcombe's interval.
    const sim::Interval d = sim::Difference(r.cells[1][1], r.cells[0][1]);
    EXPECT_NEAR(d.rate, -0.30, 1e-9);
    // The interval is not symmetric about -0.30: it reaches about 0.118 down and 0.130 up, so both
    // ends are checked.
    EXPECT_NEAR(d.low, -0.4181, 2e-3);
    EXPECT_NEAR(d.high, -0.1704, 2e-3);

    const std::string csv = sim::FormatSweepCsv(v, r);
    EXPECT_EQ(csv.rfind("variant,keeper_level,shooting_level,wall,kicks,", 0), 0u);
    // The game: off, on and all for each of 56 combinations; the walled variant: on and all.
    EXPECT_EQ(Count(csv, "\ngame,"), size_t(56 * 3));
    EXPECT_EQ(Count(csv, "\nwalled,"), size_t(56 * 2));
    EXPECT_EQ(Count(csv, "\nwalled,0,0,off,"), 0u);
    // Compared with the game's kicks with the wall only.
    EXPECT_NE(csv.find("\nwalled,4,2,all,100,50,40,10,0.5000,"), std::string::npos);
    EXPECT_NE(csv.find(",-0.3000,"), std::string::npos);

    const std::string table = sim::FormatSweepTable(v, r);
    EXPECT_NE(table.find("== walled (wall on, 0 kicks): keeper.all.flyDistance=3"), std::string::npos) << table;
    EXPECT_NE(table.find("-30.0"), std::string::npos);
    const std::string svg = sim::FormatSweepSvg(v, r);
    EXPECT_EQ(Count(svg, "shooting level "), 4u);   // a panel per shooting level
    EXPECT_EQ(Count(svg, "<circle "), size_t(2 * 56));  // a point per variant and level
    EXPECT_NE(svg.find(">walled (wall on)<"), std::string::npos);
}

TEST(Checkpoint, ResumingSkipsWhatWasPlayedAndRefusesDamage) {
    const std::string path = TempDir() + "/a.checkpoint";
    std::string error;
    {
        auto c = sim::Checkpoint::Create(path, "--kicks 5", error);
        ASSERT_TRUE(c) << error;
        c->Record(0x1234, {3, 1, 1, 1, 1});
        c->Record(0xABCD, {16, 10, 4, 2, 0});
    }
    // A line cut short by a kill is dropped (and later lines follow a whole one).
    std::ofstream(path, std::ios::app) << "00000000deadbeef 16 1";
    {
        // Resume brings back the text given to Create and the two whole records. The fragment of
        // 0xdeadbeef is dropped, so that item would be played again.
        auto c = sim::Checkpoint::Resume(path, error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->about(), "--kicks 5");
        EXPECT_EQ(c->size(), 2u);
        ASSERT_TRUE(c->Find(0xABCD));
        EXPECT_EQ(*c->Find(0xABCD), (sim::Tally{16, 10, 4, 2, 0}));
        EXPECT_FALSE(c->Find(0xdeadbeef));
        c->Record(0x77, {1, 1, 0, 0, 0});
    }
    EXPECT_EQ(Count(Read(path), "\n"), 4u);
    // A changed figure breaks the line's check value; a foreign file is refused.
    std::string text = Read(path);
    text.replace(text.find(" 10 4 2 0 "), 10, " 11 3 2 0 ");
    Write("a.checkpoint", text);
    EXPECT_FALSE(sim::Checkpoint::Resume(path, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    Write("b.checkpoint", "hello\n");
    EXPECT_FALSE(sim::Checkpoint::Resume(TempDir() + "/b.checkpoint", error));
    EXPECT_NE(error.find("line 1: not a freekick-sim checkpoint"), std::string::npos) << error;

    // A batch resumed from its own checkpoint plays only what is missing and sums the same.
    sim::Job job;
    job.tables = sim::GameTables();
    job.kicks = sim::SpreadKicks(6, {0, 1, 2});
    auto exec = sim::MakeLocalExecutor(2);
    auto full = sim::Checkpoint::Create(path, "x", error);
    // A run started afresh keeps the checkpoint it replaces beside it.
    EXPECT_NE(Read(path + ".previous").find("--kicks 5"), std::string::npos);
    const sim::BatchResult a = sim::PlayBatch({job}, 3, *exec, full.get(), nullptr);
    full.reset();
    std::string lines = Read(path);
    // The search starts at size - 2 to step over the final newline, and so finds the one that ends
    // the line before last. Everything after it, the last record, is erased.
    lines.erase(lines.rfind('\n', lines.size() - 2) + 1);  // the last item never arrived
    Write("a.checkpoint", lines);
    auto part = sim::Checkpoint::Resume(path, error);
    ASSERT_TRUE(part) << error;
    const sim::BatchResult b = sim::PlayBatch({job}, 3, *exec, part.get(), nullptr);
    EXPECT_EQ(a.cells, b.cells);
    EXPECT_EQ(b.kicks, 6);
    // b.kicks counts played and resumed kicks together. One item of two kicks was cut from the
    // file, so 4 of the 6 come from it and 2 are played again.
    EXPECT_EQ(b.resumedKicks, 4);
}

TEST(Checkpoint, ARunKilledMidwayAndResumedWritesWhatAnUnbrokenRunWrites) {
    const std::string dir = TempDir();
    const std::string sweep = Write("kill-sweep.json", R"({"variants": [{"name": "v", "wall": "on",
        "set": {"keeper.all.flyDistance": 2.5}}]})");
    // The runs share seed, kicks and threads, and the comparison of their CSVs rests on the same
    // seed and kicks. They also write the same k.svg, one after another, and it is not compared.
    const std::string common = std::string(FK_SIM_BIN) + " --no-progress --threads 2 --seed 4 --kicks 56 --sweep " +
                               sweep + " --svg " + dir + "/k.svg ";
    ASSERT_EQ(Shell(common + "--csv " + dir + "/whole.csv --checkpoint " + dir + "/whole.checkpoint"), 0);

    const std::string ckpt = dir + "/killed.checkpoint";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // exec makes the shell turn into the simulator under the same pid. Without it the shell
        // could stay as the parent, and SIGKILL would end the shell while the simulator played on.
        const std::string cmd = "exec " + common + "--csv " + dir + "/killed.csv --checkpoint " + ckpt + " >/dev/null";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the static destructors, which in this forked
        // copy would delete the folder the parent is still using.
        _exit(127);
    }
    // Killed once a few items are in (of 112).
    for (int i = 0; i < 6000 && Count(Read(ckpt), "\n") < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The loop above waits until the file has 8 lines, the header and seven items, or until 6000
    // pauses of 2 ms, about 12 s, have passed. Until waitpid collects the child its pid is not
    // reused, so this signal cannot reach another process.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    // Minus one for the header. A record the kill cut in half has no newline and is not counted.
    const size_t had = Count(Read(ckpt), "\n") - 1;
    EXPECT_GT(had, 0u);
    EXPECT_LT(had, 112u);
    std::string out;
    ASSERT_EQ(Shell(common + "--csv " + dir + "/resumed.csv --resume " + ckpt, &out), 0) << out;
    EXPECT_NE(out.find("more from the checkpoint"), std::string::npos) << out;
    EXPECT_EQ(Read(dir + "/resumed.csv"), Read(dir + "/whole.csv"));
    // Two variants of 56 kicks make 112 items, plus the header. The resumed run adds to the same
    // file, so an item stored twice would push the count higher.
    EXPECT_EQ(Count(Read(ckpt), "\n"), 113u);
}

TEST(Mpi, ThreeRanksOfTwoThreadsWriteTheCsvOfOneRankOfOne) {
    const std::string mpirun = FK_SIM_MPIEXEC;
    if (mpirun.empty()) GTEST_SKIP() << "built without MPI";
    const std::string dir = TempDir();
    const std::string sweep = Write("mpi-sweep.json", R"([{"name": "quick", "set": {"keeper.all.delayFactor": 1}}])");
    const std::string args = " --no-progress --seed 8 --kicks 112 --sweep " + sweep + " --svg " + dir + "/m.svg ";
    // Open MPI keeps some of its own allocations to the end, in plugins it unloads (so no
    // suppression can name them): under AddressSanitizer the ranks skip the leak check
    // only.  Our code's leaks are checked by the runs without MPI.
    const std::string env = "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_btl=self,vader "
                            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ";
    std::string out;
    ASSERT_EQ(Shell(env + mpirun + " --oversubscribe -np 1 " FK_SIM_BIN " --threads 1" + args + "--csv " + dir +
                        "/one.csv --checkpoint " + dir + "/one.checkpoint", &out), 0) << out;
    ASSERT_EQ(Shell(env + mpirun + " --oversubscribe -np 3 " FK_SIM_BIN " --threads 2" + args + "--csv " + dir +
                        "/three.csv --checkpoint " + dir + "/three.checkpoint", &out), 0) << out;
    EXPECT_NE(out.find("on 3 rank(s) x 2 threads"), std::string::npos) << out;
    const std::string one = Read(dir + "/one.csv");
    // Two files that could not be read would compare as equal empty strings; asking for over 100
    // lines rules that out.
    EXPECT_GT(Count(one, "\n"), 100u);
    EXPECT_EQ(one, Read(dir + "/three.csv"));
}

TEST(Fit, TargetsAndTheDifficultyPath) {
    sim::FitTarget t;
    std::string error;
    ASSERT_TRUE(sim::ParseFitTarget(R"({"shooting": 1, "kicks": 400, "target": {"from": 0.85, "to": 0.35}})", "f.json",
                                    t, error)) << error;
    EXPECT_EQ(t.shooting, 1);
    ASSERT_EQ(t.levels.size(), 13u);
    EXPECT_DOUBLE_EQ(t.rates[0], 0.85);
    EXPECT_DOUBLE_EQ(t.rates[6], 0.60);
    EXPECT_DOUBLE_EQ(t.rates[12], 0.35);
    ASSERT_TRUE(sim::ParseFitTarget(R"({"target": {"3": 0.5, "9": 0.4}, "limits": {"flyDistance": 4}})", "f.json", t,
                                    error)) << error;
    EXPECT_EQ(t.levels, (std::vector<int>{3, 9}));
    EXPECT_FLOAT_EQ(t.hardest.flyDistance, 4.0f);
    // Every level has a target of its own, the human keeper's 13 too.
    ASSERT_TRUE(sim::ParseFitTarget(R"({"target": {"13": 0.5}})", "f.json", t, error)) << error;
    EXPECT_EQ(t.levels, (std::vector<int>{13}));
    ASSERT_TRUE(sim::ParseFitTarget(R"({"target": [0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.5]})",
                                    "f.json", t, error)) << error;
    EXPECT_EQ(t.levels.size(), 14u);
    // The path runs through the game's rows and every value grows along it.
    for (int k = 0; k <= 12; ++k) EXPECT_EQ(sim::RowAtDifficulty(t, k), sim::GameTables().keeper[size_t(k)]) << k;
    EXPECT_EQ(sim::RowAtDifficulty(t, -1), t.easiest);
    EXPECT_EQ(sim::RowAtDifficulty(t, 13), t.hardest);
    sim::KeeperRow prev = sim::RowAtDifficulty(t, -1);
    for (double d = -0.9; d <= 13.0; d += 0.1) {
        const sim::KeeperRow r = sim::RowAtDifficulty(t, d);
        EXPECT_GE(r.moveSpeed, prev.moveSpeed);
        EXPECT_GE(r.flyDistance, prev.flyDistance);
        EXPECT_GE(r.delayFactor, prev.delayFactor);
        prev = r;
    }

    struct Case {
        const char* text;
        const char* says;
    };
    const Case bad[] = {{R"({"target": [0.5, 1.5]})", "target[1]"},
                        {R"({"target": {"from": 0.8}})", "needs both"},
                        {R"({"target": {"14": 0.5}})", "target.14"},

                        {R"({"shooting": 4, "target": [0.5]})", "shooting"},
                        {R"({"target": [0.5], "limits": {"flyDistance": 1}})", "limits.flyDistance"},
                        {R"({"target": [0.5], "speed": 3})", "speed: unknown entry"},
                        {R"({"shooting": 0})", "needs a \"target\""}};
    for (const Case& c : bad) {
        EXPECT_FALSE(sim::ParseFitTarget(c.text, "f.json", t, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(Fit, ASearchThatReachesOneLevelAndSaysWhyNotForTwo) {
    // Level 0: a target the search can meet (the game's own row lets in about 85 %); level 1: no goals at all, which even the hardest
    // keeper cannot give; level 2: every kick a goal, which the shooter's own misses forbid.
    sim::FitTarget t;
    std::string error;
    ASSERT_TRUE(sim::ParseFitTarget(R"({"shooting": 0, "wall": "off", "kicks": 48, "rounds": 3,
                                        "target": [0.75, 0.0, 1.0]})", "f.json", t, error)) << error;
    auto exec = sim::MakeLocalExecutor(3);
    const sim::FitResult r = sim::RunFit(t, 2, *exec, nullptr, nullptr);
    ASSERT_EQ(r.levels.size(), 3u);
    EXPECT_TRUE(r.levels[0].reached) << r.levels[0].reason;
    EXPECT_FALSE(r.levels[1].reached);
    EXPECT_NE(r.levels[1].reason.find("not even the hardest"), std::string::npos) << r.levels[1].reason;
    EXPECT_NE(r.levels[1].reason.find("only the clips can reach"), std::string::npos) << r.levels[1].reason;
    // The step taken for level 0 held the target twice: in the search and in a fresh sample.
    int taken = 0;
    for (const sim::FitStep& st : r.levels[0].steps)
        if (st.axis == r.levels[0].axis && st.x == r.levels[0].difficulty && sim::Wilson(st.tally.goals, st.tally.kicks).low <= 0.75 &&
            0.75 <= sim::Wilson(st.tally.goals, st.tally.kicks).high)
            ++taken;
    EXPECT_GE(taken, 2);
    EXPECT_FALSE(r.levels[2].reached);
    EXPECT_NE(r.levels[2].reason.find("misses"), std::string::npos) << r.levels[2].reason;
    // The proposal changes only the levels with a target, and the check played each with 48 kicks.
    for (int k = 3; k < sim::kKeeperLevels; ++k) EXPECT_EQ(r.proposal.keeper[size_t(k)], sim::GameTables().keeper[size_t(k)]);
    EXPECT_EQ(r.levels[0].achieved.kicks, 48);
    EXPECT_EQ(r.levels[0].game.kicks, 48);
    const std::string report = sim::FormatFitReport(t, r);
    EXPECT_NE(report.find("LevelGK(3.0f, 1.1f, 2.6f)"), std::string::npos) << report;  // level 13, as C++ reads it
    EXPECT_NE(report.find("| 13 |"), std::string::npos);
    const std::string json = sim::FormatFitJson(t, r);
    EXPECT_NE(json.find("\"reason\""), std::string::npos);
    EXPECT_EQ(Count(sim::FormatFitCsv(t, r), "\n"), 4u);
    EXPECT_EQ(Count(sim::FormatFitSvg(t, r), "<circle "), 9u);
}
