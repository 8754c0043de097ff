// freekick-sim: the balancing simulator.  Plays computer kicks in the headless match
// against every keeper level and shooting level, with and without the wall, and
// prints (and writes as CSV and SVG) how often they score, are saved or miss.
#include "tools/sim/Options.h"
#include "tools/sim/Report.h"
#include "tools/sim/Simulator.h"
#include <fmt/format.h>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>
#include <unistd.h>

namespace {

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
    // The same kicks (same seed, same worlds) on one thread and on every core.
    sim::RunConfig one;
    one.kicks = opt.kicksGiven ? opt.kicks : sim::kCells * 8;
    one.seed = opt.seed;
    one.threads = 1;
    const sim::RunResult a = sim::Run(one);
    sim::RunConfig many = one;
    many.threads = cores;
    const sim::RunResult b = sim::Run(many);
    const double single = a.cpuSeconds > 0 ? double(a.kicks()) / a.cpuSeconds : 0;
    const double throughput = b.wallSeconds > 0 ? double(b.kicks()) / b.wallSeconds : 0;
    fmt::print("sim single thread: {:.1f} kicks per CPU-second ({} kicks, {:.2f} CPU-s)\n", single, a.kicks(),
               a.cpuSeconds);
    fmt::print("sim {} threads: {:.1f} kicks per second ({} kicks, {:.2f} s); {:.1f} kicks per CPU-second\n", cores,
               throughput, b.kicks(), b.wallSeconds, b.cpuSeconds > 0 ? double(b.kicks()) / b.cpuSeconds : 0.0);
    fmt::print("sim ratio: {:.2f}x the single-thread rate on {} threads\n", single > 0 ? throughput / single : 0.0,
               cores);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    sim::Options opt;
    std::string error;
    if (!sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
        std::fprintf(stderr, "freekick-sim: %s\n%s", error.c_str(), sim::Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(sim::Usage(), stdout);
        return 0;
    }
    const int cores = opt.threads > 0 ? opt.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    try {
        if (opt.bench) return Bench(opt, cores);
        sim::RunConfig cfg;
        cfg.kicks = opt.kicks;
        cfg.seed = opt.seed;
        cfg.threads = cores;
        const bool bar = opt.progress && isatty(fileno(stderr));
        if (bar) cfg.progress = DrawProgress;
        const sim::RunResult r = sim::Run(cfg);
        if (bar) std::fputs("\n", stderr);
        fmt::print("{}", sim::FormatTable(r));
        fmt::print("{}", sim::FormatSpeed(r));
        if (!sim::WriteFile(opt.csvPath, sim::FormatCsv(r), error) ||
            !sim::WriteFile(opt.svgPath, sim::FormatSvg(r), error)) {
            std::fprintf(stderr, "freekick-sim: %s\n", error.c_str());
            return 1;
        }
        fmt::print("wrote {} and {}\n", opt.csvPath, opt.svgPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "freekick-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
