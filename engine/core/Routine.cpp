/*
 * Records in a suspending routine's promise what it waits for: a kind, plus an absolute time, a
 * frame number or a predicate. Nothing is resumed here; control returns to whoever last resumed
 * the routine.
 */
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include <exception>

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends there; the frame goes on.
    try { throw; }
    catch (const std::exception& e) { Logf("routine stopped by an exception: {}", e.what()); }
    catch (...) { Log("routine stopped by an exception"); }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& t = World::current().time();
    h.promise().wait = WaitKind::GameSeconds;
    // Stored as a deadline: half a second awaited at game time 10 gives 10.5.
    h.promise().until = t.time + seconds;
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    auto& t = World::current().time();
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().until = t.unscaledTime + seconds;
}
void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().frame = World::current().time().frameCount;
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().wait = WaitKind::EndOfFrame;
    h.promise().frame = World::current().time().frameCount;
}
void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    h.promise().predicate = std::move(pred);
}

} // namespace eng
