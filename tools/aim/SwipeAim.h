#pragma once
// How far a person's kick lands from where they aimed it, measured in the headless
// game.  A scripted player swipes at a target on the goal: the swipe that puts the
// ball on the target is found first (the aim), then the same swipe is played again
// with the error of a finger (its end point and its length in time off by a little),
// and where each ball crosses the goal line is compared with the aim's crossing.
//
// Every swipe is a scripted session line played by the game's own session player
// into the real match scene ("2.ShootWall", entered through the main menu as the
// game does), from a fresh game each time; the keeper and the wall are taken off
// the pitch so that every kick reaches the line.
#include "engine/core/Math.h"
#include <cstdint>
#include <string>
#include <vector>

namespace aim {

/// The error of a finger: one standard deviation of the swipe's end point (pixels, in
/// each direction) and of its length in time (seconds).
struct Finger {
    std::string name;
    float endPx = 0;
    float timeS = 0;
};

/// One swipe on the screen (pixels, origin bottom-left), as a session line has it.
struct Swipe {
    eng::Vec2 from{0}, to{0};
    double duration = 0.25;
};

/// Where the ball's flight crosses the goal line (x across, y up, metres), read half a
/// metre before the line so that a post, the bar or a bounce does not turn it.
struct Crossing {
    bool crossed = false;
    bool kicked = false;    ///< the swipe launched the ball
    eng::Vec2 at{0};
};

/// The game every swipe is played in.
struct Setup {
    uint64_t seed = 1;           ///< the game's seed: it sets the ball's spot
    int screenWidth = 540, screenHeight = 960;
    double swipeAt = 1.5;        ///< s of real time from the start to the swipe
    std::string dir;             ///< a folder for the session and progress files
};

/// The session line of `s` at time `at` (seconds since start).
std::string SessionLine(const Swipe& s, double at);

/// Where the ball and a point of the goal line (x across, y up, m) are on the screen when
/// the swipe begins (pixels).
struct Look {
    eng::Vec2 ball{0}, target{0};
};
Look LookAt(const Setup& setup, eng::Vec2 target);
/// Plays `s` in a fresh game of `setup` and reports where the ball crossed the goal line.
Crossing Play(const Setup& setup, const Swipe& s);

/// The swipe from just under the ball that puts it on `target` (x across, y up, m on the
/// goal line), found by Newton steps on the swipe's end point from a swipe towards the
/// target's place on the screen.  False when no swipe of
/// the given duration came within `tolerance` m.
bool AimAt(const Setup& setup, eng::Vec2 target, double duration, float tolerance, Swipe& out, Crossing& hit);

/// The crossings of a finger's swipes: the aim, and every jittered try's error from it.
struct SpotResult {
    uint64_t seed = 0;
    eng::Vec2 target{0}, aimed{0};
    bool aimedOk = false;
    std::vector<eng::Vec2> errors;  ///< crossing minus the aim's crossing, m
    int lost = 0;                   ///< kicks that never came near the line
    int noKick = 0;                 ///< swipes that did not launch the ball (a player swipes again)
};

/// `tries` swipes with the error of `finger` around `aim`, drawn from `drawSeed`.
SpotResult Jitter(const Setup& setup, const Swipe& aim, eng::Vec2 aimed, const Finger& finger, int tries,
                  uint64_t drawSeed);

/// A spread with its 95 % interval.
struct Spread {
    double sd = 0, low = 0, high = 0;
    int64_t n = 0;
};
/// The standard deviation of values about zero (the aim), with its interval.
Spread SpreadOf(const std::vector<double>& v);

} // namespace aim
