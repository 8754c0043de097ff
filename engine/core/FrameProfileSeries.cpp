/*
 * Gathers frame timings into one growing list of samples per phase and per renderer pass, and
 * reduces each list to a median on request. Add appends the samples, Medians computes its rows
 * afresh from them, and Format turns those rows into text. No sample is discarded, so memory grows
 * with the frames added.
 */
#include "engine/core/FrameProfileSeries.h"
#include <algorithm>
#include <fmt/format.h>

namespace eng {

namespace {
// Works on its own copy because nth_element reorders it. An even count yields the upper middle
// value, not an average: {1, 2, 3, 4} gives 3.
double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    return v[mid];
}
} // namespace

void FrameProfileSeries::Add(const FrameProfile& p) {
    const std::pair<const char*, double> phases[] = {
        {"sceneChange", p.sceneChange}, {"firstActivation", p.firstActivation}, {"physics", p.physics},
        {"input", p.input}, {"update", p.update}, {"delayed", p.delayed}, {"tweens", p.tweens},
        {"animation", p.animation}, {"afterFrame", p.afterFrame}, {"step", p.step}, {"draw", p.draw},
    };
    if (phases_.empty())
        for (const auto& [name, ms] : phases) phases_.push_back(Series{name, {}, {}});
    // Samples pair with series by position, so the table above must keep one order.
    for (size_t i = 0; i < std::size(phases); ++i) phases_[i].cpu.push_back(phases[i].second);
    for (int i = 0; i < p.passCount; ++i) {
        const FrameProfile::Pass& pass = p.passes[i];
        auto it = std::find_if(passes_.begin(), passes_.end(), [&](const Series& s) { return s.name == pass.name; });
        if (it == passes_.end()) it = passes_.insert(passes_.end(), Series{pass.name, {}, {}});
        it->cpu.push_back(pass.cpuMs);
        // Unknown GPU times are left out, so they cannot drag the median down.
        if (pass.gpuMs >= 0) it->gpu.push_back(pass.gpuMs);
    }
    ++frames_;
}

std::vector<FrameProfileSeries::Median> FrameProfileSeries::Medians() const {
    std::vector<Median> out;
    for (const Series& s : phases_) out.push_back({s.name, MedianOf(s.cpu), -1, int(s.cpu.size())});
    for (const Series& s : passes_)
        out.push_back({"pass." + s.name, MedianOf(s.cpu), s.gpu.empty() ? -1 : MedianOf(s.gpu), int(s.cpu.size())});
    return out;
}

std::string FrameProfileSeries::Format() const {
    std::string line;
    for (const Median& m : Medians()) {
        if (!line.empty()) line += ' ';
        line += fmt::format("{}={:.3f}", m.name, m.ms);
        if (m.gpuMs >= 0) line += fmt::format(" {}.gpu={:.3f}", m.name, m.gpuMs);
    }
    return line;
}

} // namespace eng
