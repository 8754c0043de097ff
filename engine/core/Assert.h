#pragma once
// Asserts for the program's own wiring; logs for data from outside.
//
// A guard that protects against the program's own mistake (a scene builder that did
// not wire a reference, a component that needs a sibling it was not given) says so:
//
//     if (!FK_ASSERT(_mainCam, "the match scene gives the kick its camera")) return;
//
// FK_ASSERT(condition, reason) is true when `condition` holds.  When it does not:
// - in debug and test builds (every native build but Release) it writes
//   "assert failed: <reason> [<condition>] at <file>:<line>" to standard error and to the
//   debug log, then aborts, so the broken wiring stops the test that met it;
// - in a Release build (the player's, and the web page's) it writes that line to the
//   debug log once per place and is false: the guard it stands in goes on as it always
//   did, and a player's game outlives a broken scene instead of crashing.
// Data from outside (a preference file, a session line, an ad configuration, a missing
// resource) is never asserted: it is logged with its context and survived.
#include <atomic>

namespace eng::detail {
/// Reports a failed assert; aborts where asserts abort, else returns false. `reported`
/// belongs to the assert's place: the line is written once per place.
bool AssertFailed(const char* condition, const char* reason, const char* file, int line,
                  std::atomic<bool>& reported);
} // namespace eng::detail

#define FK_ASSERT(condition, reason)                                                                     \
    (static_cast<bool>(condition) ||                                                                     \
     ::eng::detail::AssertFailed(#condition, reason, __FILE__, __LINE__, []() -> std::atomic<bool>& {    \
         static std::atomic<bool> reported{false};                                                       \
         return reported;                                                                                \
     }()))
