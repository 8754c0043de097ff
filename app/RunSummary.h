#pragma once
// What happened in a run, for a person: the kicks taken, the goals scored, the
// levels won and the coins, counted while the run plays and told in a few lines
// at its end (--summary; the headless demo of ./play.sh asks for it).
#include "engine/core/FrameSystem.h"
#include <cstdint>
#include <cstdio>
#include <string>

namespace eng {
class World;
}

class RunSummary : public eng::FrameSystem {
public:
    explicit RunSummary(eng::World& world);
    ~RunSummary() override;
    RunSummary(const RunSummary&) = delete;
    RunSummary& operator=(const RunSummary&) = delete;

    /// A level is won when its success panel comes up.
    void BeforeRender() override;

    int kicks() const { return kicks_; }
    int goals() const { return goals_; }
    int levelsWon() const { return levelsWon_; }
    /// The summary lines; `logPath` is where the debug log went (empty: standard output).
    std::string Text(const std::string& logPath) const;

private:
    eng::World& world_;
    int kicks_ = 0, goals_ = 0, levelsWon_ = 0;
    int coinsAtStart_ = 0;
    bool successShown_ = false;
    uint64_t shootListener_ = 0, finishListener_ = 0;
};
