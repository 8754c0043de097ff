// freekick-sim: the balancing simulator.  Plays computer kicks in the headless match
// against every keeper level and shooting level, with and without the wall, and
// prints (and writes as CSV and SVG) how often they score, are saved or miss; plays
// sweeps of tuning variants and fits a keeper table to a target curve.  Runs alone
// on its threads or under mpirun across processes and machines.
#include "tools/sim/Checkpoint.h"
#include "tools/sim/Executor.h"
#include "tools/sim/Fit.h"
#include "tools/sim/FreeKick.h"
#include "tools/sim/Mpi.h"
#include "tools/sim/Options.h"
#include "tools/sim/Report.h"
#include "tools/sim/Simulator.h"
#include "tools/sim/Sweep.h"
#include "tools/sim/SweepReport.h"
#include "engine/files/OutputPath.h"
#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>
#include <sched.h>
#include <unistd.h>

namespace {

// Redraws one line in place: the leading \r returns to its start and no newline is written, so the
// caller ends the line after the run. 30 of 120 kicks is 0.25, so 10 marks and 30 dots. A total of
// 0 shows as finished. `done` must not exceed `total`, or the count of dots turns negative before
// the cast to size_t.
void DrawProgress(int64_t done, int64_t total) {
    constexpr int kWidth = 40;
    const double f = total > 0 ? double(done) / double(total) : 1.0;
    const int filled = int(f * kWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%%  %lld/%lld kicks", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), '.').c_str(), int(f * 100), static_cast<long long>(done),
                 static_cast<long long>(total));
    std::fflush(stderr);
}

int Bench(const sim::Options& opt, int cores) {
    // One thread plays the kicks, then every thread plays as many as that one did (the
    // same seed, so the first ones are the same kicks): each thread builds its world once
    // and waits for the others at the end once, as the one thread did.
    sim::RunConfig one;
    // Without a given count, the run has as many kicks as one full item for every cell.
    one.kicks = opt.kicksGiven ? opt.kicks : sim::kCells * sim::kKicksPerItem;
    one.seed = opt.seed;
    one.threads = 1;
    const sim::RunResult a = sim::Run(one);
    sim::RunConfig many = one;
    many.threads = cores;
    many.kicks = int64_t(cores) * one.kicks;
    const sim::RunResult b = sim::Run(many);
    // The single rate is per CPU-second and the other per wall-second, so their ratio shows what
    // the extra threads bring in real time. A time of 0 gives a rate of 0 instead of a division by
    // zero.
    const double single = a.cpuSeconds > 0 ? double(a.kicks()) / a.cpuSeconds : 0;
    const double throughput = b.wallSeconds > 0 ? double(b.kicks()) / b.wallSeconds : 0;
    fmt::print("sim single thread: {:.1f} kicks per CPU-second ({} kicks, {:.2f} CPU-s)\n", single, a.kicks(),
               a.cpuSeconds);
    fmt::print("sim {} threads: {:.1f} kicks per second ({} kicks, {:.2f} s); {:.1f} kicks per CPU-second\n", cores,
               throughput, b.kicks(), b.wallSeconds, b.cpuSeconds > 0 ? double(b.kicks()) / b.cpuSeconds : 0.0);
    // With 100 kicks per CPU-second alone and 380 per second together the ratio is 3.80x; 40
    // CPU-seconds over 10 wall-seconds means 4.0 cores were busy.
    fmt::print("sim ratio: {:.2f}x the single-thread rate on {} threads (they ran on {:.1f} cores on average: "
               "CPU-s over wall-s)\n", single > 0 ? throughput / single : 0.0, cores,
               b.wallSeconds > 0 ? b.cpuSeconds / b.wallSeconds : 0.0);
    return 0;
}

std::string Speed(const sim::BatchResult& b) {
    // Kicks taken from the checkpoint cost no playing time now and would inflate the rates: 1000
    // kicks with 400 resumed count as 600 played.
    const int64_t played = b.kicks - b.resumedKicks;
    return fmt::format("{} kicks on {} rank(s) x {} threads in {:.1f} s ({:.1f} CPU-s): {:.1f} kicks per CPU-second, "
                       "{:.1f} kicks per second{}\n", played, b.stats.ranks, b.stats.threads, b.stats.wallSeconds,
                       b.stats.cpuSeconds, b.stats.cpuSeconds > 0 ? double(played) / b.stats.cpuSeconds : 0.0,
                       b.stats.wallSeconds > 0 ? double(played) / b.stats.wallSeconds : 0.0,
                       b.resumedKicks > 0 ? fmt::format(" ({} more from the checkpoint)", b.resumedKicks) : "");
}

std::string Duration(double seconds) {
    if (seconds < 60) return fmt::format("{:.0f} s", std::max(1.0, seconds));
    if (seconds < 3600) return fmt::format("{:.0f} min", seconds / 60);
    // Both parts are rounded down, so the minutes cannot come out as 60: 7199 s gives 1 h 59 min.
    // From 48 hours on the text changes to days, 172800 s being 2.0 days.
    if (seconds < 48 * 3600) return fmt::format("{:.0f} h {:02.0f} min", std::floor(seconds / 3600),
                                                std::floor(std::fmod(seconds, 3600) / 60));
    return fmt::format("{:.1f} days", seconds / 86400);
}

// True when some item of `jobs` is in the checkpoint: a resumed run that finds none
// would only append another run's items to the file.
bool AnyItemIn(const std::vector<sim::Job>& jobs, uint64_t seed, const sim::Checkpoint& c) {
    // Tries the items in order and stops at the first one found. The key depends on where an item
    // starts and how long it is, so the cells have to be cut here just as they were when the items
    // were recorded.
    for (size_t j = 0; j < jobs.size(); ++j)
        for (int cell = 0; cell < sim::kCells; ++cell)
            for (int64_t k = 0; k < jobs[j].kicks[size_t(cell)]; k += sim::kKicksPerItem) {
                // The last item of a cell takes what is left: two full items and 5 more kicks give
                // a third item of 5 kicks.
                const sim::Item it{int(j), cell, k, int(std::min<int64_t>(sim::kKicksPerItem, jobs[j].kicks[size_t(cell)] - k))};
                if (c.Find(sim::ItemKey(seed, jobs[j].tables, it))) return true;
            }
    return false;
}

// The program's own name is left out, so the same arguments compare equal when the tool is started
// by another path. The result is stored in the checkpoint's first line and compared on a resume.
std::string Joined(int argc, char** argv) {
    std::string s;
    for (int i = 1; i < argc; ++i) s += (i > 1 ? " " : "") + std::string(argv[i]);
    return s;
}

// Runs on rank 0 only, since main sends the other ranks to the worker loop. Returns 2 when the
// request is refused before any kick is played, 1 when an output cannot be written and 0 on
// success. The order matters: inputs, size limit, output paths and checkpoint are all settled
// before the playing starts.
int Main(int argc, char** argv, const sim::Options& opt, sim::Executor& exec, int threads, int ranks) {
    std::string error;
    // The benchmark leaves before any checkpoint or output path is touched, and it plays through
    // sim::Run, not through `exec`.
    if (opt.bench) return Bench(opt, threads);

    // Read the inputs first: a bad file stops before anything is played or overwritten.
    std::vector<sim::Variant> variants;
    if (!opt.sweepPath.empty() && !sim::LoadSweep(opt.sweepPath, opt.kicks, variants, error)) {
        std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
        return 2;
    }
    const sim::Shooter shooter = opt.playerShooter ? sim::Shooter::Player : sim::Shooter::Computer;
    // The shooter comes from the command line for all variants alike, and must be set before
    // JobsOf builds the jobs from them.
    for (sim::Variant& v : variants) v.tables.shooterModel = shooter;
    sim::FitTarget target;
    if (!opt.fitPath.empty() && !sim::LoadFitTarget(opt.fitPath, target, error)) {
        std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
        return 2;
    }
    target.shooter = shooter;
    // The free-kick table is made from the cells of the one plain job, which a sweep or a fit does
    // not have.
    if (!opt.freeKickPath.empty() && (!opt.fitPath.empty() || !variants.empty())) {
        std::fprintf(stderr, "freekick-sim: --freekick: only with a plain run (not with --sweep or --fit)\n");
        return 2;
    }
    // The run's size, said before it starts; a run beyond the bound needs --long-run.
    std::vector<sim::Job> jobs;
    // A fit leaves `jobs` empty, as its kicks are chosen while it runs; the resume check further
    // down relies on that.
    if (opt.fitPath.empty()) {
        if (!variants.empty()) jobs = sim::JobsOf(variants);
        else {
            sim::Job job;
            job.name = "game";
            job.tables = sim::GameTables();
            job.tables.shooterModel = shooter;
            for (int c = 0; c < sim::kCells; ++c) job.kicks[size_t(c)] = sim::KicksInCell(opt.kicks, c);
            jobs.push_back(std::move(job));
        }
    }
    int64_t kicks = 0;
    for (const sim::Job& j : jobs) kicks += j.total();
    // An upper bound: 5 levels of 1000 kicks with 10 rounds give 5 * 1000 * 15 = 75,000 kicks.
    if (!opt.fitPath.empty())  // the first pass, every bisection step and the check, at most
        kicks = int64_t(target.levels.size()) * target.kicks * (3 + target.rounds + 2);
    // Assumes that every rank has the same number of threads and every thread a core to itself: 4
    // threads on 2 ranks divide the time by 8.
    const double seconds = double(kicks) / (sim::kEstimatedKicksPerCpuSecond * threads * ranks);
    std::fprintf(stderr, "freekick-sim: %s%lld kicks on %d thread(s) x %d rank(s): about %s (at about %.0f kicks per "
                 "CPU-second)\n", opt.fitPath.empty() ? "" : "at most ", static_cast<long long>(kicks), threads, ranks,
                 Duration(seconds).c_str(), sim::kEstimatedKicksPerCpuSecond);
    // Refused here, the run has not yet moved an older checkpoint aside or opened an output.
    if (kicks > sim::kMaxKicksUnasked && !opt.longRun) {
        std::fprintf(stderr, "freekick-sim: %lld kicks is more than the %lld a run plays without --long-run; give "
                     "--long-run to play it\n", static_cast<long long>(kicks),
                     static_cast<long long>(sim::kMaxKicksUnasked));
        return 2;
    }

    // Every output is checked before the first kick: none may be an input, another output
    // or anything but a file in a folder that takes one.
    const std::string checkpointPath = !opt.resumePath.empty() ? opt.resumePath
                                       : opt.checkpointPath.empty() ? "freekick-sim.checkpoint" : opt.checkpointPath;
    eng::OutputGuard guard;
    guard.Protect(opt.sweepPath, "the sweep being read");
    guard.Protect(opt.fitPath, "the fit target being read");
    guard.Protect(checkpointPath, "the checkpoint");
    // Checkpoint::Create renames an earlier checkpoint to this name, so an output placed there
    // would be lost or would block the rename.
    guard.Protect(checkpointPath + ".previous", "the checkpoint's previous run");
    // An empty path is skipped below. The JSON path counts only for a fit, the one mode that fills
    // `json`, while --freekick claims two files, the table and the chart beside it.
    const std::pair<const char*, std::string> outputs[] = {
        {"--csv", opt.csvPath}, {"--svg", opt.svgPath}, {"--json", opt.fitPath.empty() ? "" : opt.jsonPath},
        {"--freekick", opt.freeKickPath}, {"--freekick", opt.freeKickPath.empty() ? "" : opt.freeKickPath + ".svg"}};
    // `flag + 2` steps over the two dashes, so the guard knows --csv as "the csv output".
    for (const auto& [flag, path] : outputs) {
        std::string why;
        if (!path.empty() && !guard.Claim(path, fmt::format("the {} output", flag + 2), eng::OutputGuard::Kind::File,
                                          why)) {
            std::fprintf(stderr, "freekick-sim: %s: %s\n", flag, why.c_str());
            return 2;
        }
    }

    std::unique_ptr<sim::Checkpoint> checkpoint;
    if (!opt.resumePath.empty()) {
        checkpoint = sim::Checkpoint::Resume(opt.resumePath, error, opt.seed);
        if (!checkpoint) {
            std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
            return 2;
        }
        // A checkpoint with a header and no items is accepted, since there is nothing foreign in
        // it. A fit is not tested, because its jobs are not known yet.
        if (checkpoint->size() > 0 && !jobs.empty() && !AnyItemIn(jobs, opt.seed, *checkpoint)) {
            std::fprintf(stderr, "freekick-sim: --resume: no item of this run is in '%s' (a run made with: %s); it is "
                         "left as it is\n", opt.resumePath.c_str(), checkpoint->about().c_str());
            return 2;
        }
        // Other arguments are only reported, not refused: the items are found by key, so a run
        // with, say, another CSV path can still use them.
        if (checkpoint->about() != Joined(argc, argv))
            std::fprintf(stderr, "freekick-sim: resuming %zu items of a run made with: %s\n", checkpoint->size(),
                         checkpoint->about().c_str());
    } else {
        checkpoint = sim::Checkpoint::Create(checkpointPath, Joined(argc, argv), error, opt.seed);
        if (!checkpoint) {
            std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
            return 2;
        }
    }
    // In a log file the carriage returns would pile up as one long line, so the bar needs a
    // terminal. Otherwise `progress` stays an empty function.
    const bool bar = opt.progress && isatty(fileno(stderr));
    std::function<void(int64_t, int64_t)> progress;
    if (bar) progress = DrawProgress;

    std::string table, csv, svg, json;
    if (!opt.fitPath.empty()) {
        const sim::FitResult fit = sim::RunFit(target, opt.seed, exec, checkpoint.get(), progress);
        if (bar) std::fputs("\n", stderr);
        table = sim::FormatFitReport(target, fit);
        csv = sim::FormatFitCsv(target, fit);
        svg = sim::FormatFitSvg(target, fit);
        // Filled in this branch alone; an empty `json` is what keeps the other modes from writing
        // the JSON file below.
        json = sim::FormatFitJson(target, fit);
        table += fmt::format("{} kicks in {} rounds in {:.1f} s ({:.1f} CPU-s)\n", fit.kicks, fit.rounds.size(),
                             fit.wallSeconds, fit.cpuSeconds);
    } else if (!variants.empty()) {
        const sim::BatchResult r = sim::PlayBatch(jobs, opt.seed, exec, checkpoint.get(), progress);
        if (bar) std::fputs("\n", stderr);
        table = sim::FormatSweepTable(variants, r) + Speed(r);
        csv = sim::FormatSweepCsv(variants, r);
        svg = sim::FormatSweepSvg(variants, r);
    } else {
        const sim::BatchResult b = sim::PlayBatch(jobs, opt.seed, exec, checkpoint.get(), progress);
        if (bar) std::fputs("\n", stderr);
        sim::RunResult r;
        // Only the cells are copied, from the single job at index 0. The times stay in `b`, which
        // is why Speed is given `b` and not `r`.
        r.cells = b.cells[0];
        table = sim::FormatTable(r) + Speed(b);
        csv = sim::FormatCsv(r);
        svg = sim::FormatSvg(r);
        if (!opt.freeKickPath.empty()) {
            // Two skills: a casual player and a practised one (the computer: its levels 1 and 3).
            const std::vector<int> skills = {1, 3};
            std::vector<std::string> names;
            for (int s : skills)
                names.push_back(opt.playerShooter
                                    ? fmt::format("person, aim error {:.2g} m", jobs[0].tables.playerSpread[size_t(s)])
                                    : fmt::format("computer, shooting level {}", s));
            const std::string legend = fmt::format("Shooting level {} is the {}, {} the {}.", skills[0], names[0],
                                                   skills[1], names[1]);
            // These two files come before the CSV and SVG, and a failure here ends the run before
            // the table is printed.
            if (!sim::WriteFile(opt.freeKickPath, sim::FormatFreeKickTable(r, skills, legend), error) ||
                !sim::WriteFile(opt.freeKickPath + ".svg", sim::FormatFreeKickSvg(r, skills, names), error)) {
                std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
                return 1;
            }
            table += fmt::format("wrote {} and {}.svg\n", opt.freeKickPath, opt.freeKickPath);
        }
    }
    // Printed ahead of the files, so that a failed write below does not cost the result on the
    // screen.
    fmt::print("{}", table);
    // The chain stops at the first failure: when the CSV cannot be written, the SVG and JSON are
    // not tried.
    if (!sim::WriteFile(opt.csvPath, csv, error) || !sim::WriteFile(opt.svgPath, svg, error) ||
        (!json.empty() && !sim::WriteFile(opt.jsonPath, json, error))) {
        std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
        return 1;
    }
    fmt::print("wrote {}, {}{}\n", opt.csvPath, opt.svgPath, json.empty() ? "" : " and " + opt.jsonPath);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    sim::Options opt;
    std::string error;
    // Parsed before the MPI session exists but judged after it, because only then is it known
    // which rank may print the error.
    const bool parsed = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error);
    // Under mpirun every rank starts here; only rank 0 speaks and writes.
    sim::MpiSession mpi(argc, argv);
    if (!parsed) {
        if (mpi.rank() == 0) std::fprintf(stderr, "freekick-sim: %s\n%s", error.c_str(), sim::Usage());
        return 2;
    }
    if (opt.help) {
        if (mpi.rank() == 0) std::fputs(sim::Usage(), stdout);
        return 0;
    }
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one core.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Ranks on one machine share its cores: 16 cores and 4 ranks give 4 threads each, while 2
    // cores and 4 ranks still give 1.
    const int threads = opt.threadsGiven ? opt.threads : std::max(1, cores / std::max(1, mpi.ranksOnThisMachine()));
    // mpirun binds a rank to one core unless told otherwise: threads would then share it.
    cpu_set_t set;
    // A warning only, the thread count stays as chosen. Each rank checks its own binding, so
    // several may speak.
    if (mpi.active() && sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) < threads)
        std::fprintf(stderr, "freekick-sim: rank %d may use %d core(s) but plays on %d threads; "
                     "start it with mpirun --bind-to none\n", mpi.rank(), CPU_COUNT(&set), threads);
    try {
        // Ranks above 0 spend the whole run in this call and return its result; they open no
        // checkpoint here and write no report.
        if (mpi.rank() > 0) return sim::RunMpiWorker(mpi, threads);
        // Declared inside the try block, after `mpi`, so the executor is destroyed before the
        // session it was made from.
        std::unique_ptr<sim::Executor> exec =
            mpi.size() > 1 ? sim::MakeMpiExecutor(mpi, threads) : sim::MakeLocalExecutor(threads);
        return Main(argc, argv, opt, *exec, threads, mpi.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "freekick-sim: %s\n", e.what());
        return 1;
    }
}
