#pragma once
// Across processes and machines on MPI.  Rank 0 plays items on its own threads and
// hands the others out, one at a time, to the ranks as they finish theirs (each rank
// keeps two items per thread in hand, so none waits for the next); it gathers the
// results and writes every output.  The other ranks only play what they are sent.
// Only one thread per process talks MPI; waiting is done by polling with short sleeps,
// so a waiting rank takes no core from the threads playing kicks.
//
// Built without MPI (CMake found none), a session is always rank 0 of 1.
#include "tools/sim/Executor.h"

namespace sim {

class MpiSession {
public:
    /// Starts MPI when the process was started by mpirun (or another launcher that
    /// says so in the environment); otherwise a session of one.
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;
    int rank() const { return rank_; }
    int size() const { return size_; }
    /// Ranks on this machine (this one included).
    int ranksOnThisMachine() const { return local_; }
    bool active() const { return active_; }

private:
    int rank_ = 0, size_ = 1, local_ = 1;
    bool active_ = false;
};

/// Rank 0's executor: its own `threads` and every other rank.
std::unique_ptr<Executor> MakeMpiExecutor(MpiSession& session, int threads);
/// A rank other than 0: plays what rank 0 sends on `threads` threads until told to stop.
int RunMpiWorker(MpiSession& session, int threads);

} // namespace sim
