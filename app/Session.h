#pragma once
// Scripted sessions: JSON lines, each at a time "t" (seconds of real time since
// start) or a frame "f", driving the game as a player would, plus dumps of the
// scene, the saved progress and the ads.
#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng { class World; }

struct SessionLine {
    enum class Kind { PointerDown, PointerMove, PointerUp, Swipe, Touches, Click, Call, AppPause, AppResume, Dump, Quit };
    int lineNumber = 0;
    std::optional<double> t;
    std::optional<int64_t> f;
    Kind kind = Kind::Quit;
    eng::Vec2 a{0}, b{0};   ///< pointer position / swipe from, to
    bool hasPos = false;    ///< a release given its own position
    double duration = 0;    ///< swipe
    int touches = 0;
    std::string name;       ///< click control, call operation, dump kind
    eng::OpArg arg;         ///< call argument
};

/// Parses a session file.  False with `error` naming the line on the first bad line.
bool ParseSession(const std::string& text, std::vector<SessionLine>& out, std::string& error);
bool LoadSession(const std::string& path, std::vector<SessionLine>& out, std::string& error);

/// Plays a session into the world's input, UI and operations, frame by frame.
/// Lines are kept in time order (and in frame order) with a cursor each, so a
/// frame looks only at the lines that fall due in it: linear in the session's length.
class SessionPlayer : public eng::FrameSystem {
public:
    using DumpFn = std::function<std::string()>;
    explicit SessionPlayer(std::vector<SessionLine> lines);
    int order() const override { return -10; }        // before input sampling
    void Input() override;                              // pointer, touches, clicks, calls, app
    void Render() override;                             // dumps and quit, at the end of the frame
    /// Dump providers by kind ("scene", "prefs", "ads").
    void SetDump(const std::string& kind, DumpFn fn) { dumps_[kind] = std::move(fn); }
    bool finished() const;
    bool hasQuit() const { return hasQuit_; }
    /// Lines looked at so far (each is looked at once when it falls due, plus once per
    /// frame for the next line of each order).
    uint64_t linesLookedAt() const { return lookedAt_; }

private:
    struct ActiveSwipe { eng::Vec2 from, to; double start, duration; };
    std::vector<SessionLine> lines_;
    std::vector<size_t> byTime_, byFrame_; // indices into lines_, in the order they fall due
    size_t nextTime_ = 0, nextFrame_ = 0;
    bool hasQuit_ = false;
    uint64_t lookedAt_ = 0;
    std::vector<size_t> due_;
    std::vector<ActiveSwipe> swipes_;
    std::vector<const SessionLine*> endOfFrame_;
    std::map<std::string, DumpFn> dumps_;
};

/// One-line JSON of the active scene (`DUMP scene`).
std::string DumpScene(eng::World& w);
/// One-line JSON of every saved key (`DUMP prefs`).
std::string DumpPrefs(eng::World& w);
