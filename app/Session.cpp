/*
 * Reads a scripted session of JSON lines, plays it into a running world and describes that world
 * as JSON. The parser checks the fields an action uses and stops at the first bad line, so the
 * player can rely on them, above all on each line having exactly one of a time and a frame. The
 * player sorts the lines once into a time queue and a frame queue, each walked by a cursor that
 * only moves forward. Input plays what is due and carries swipes over from frame to frame; dumps
 * and quits are set aside for Render.
 */
#include "app/Session.h"
#include "app/CommandLine.h"
#include "engine/core/World.h"
#include "engine/files/InputFile.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {
// Seconds of slack when a line's time is compared with the clock, so that a line at 0.1 still
// plays in the frame whose summed time is 0.0999999.
constexpr double kEps = 1e-6;

// Pointer positions are pixels: anything beyond this is no place on any screen.
constexpr double kMaxPixel = 1e6;

// A number within [-kMaxPixel, kMaxPixel], read as a double first so that nothing
// out of a float's range is ever converted.
bool ReadCoord(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated "<=" so that a NaN, for which each comparison is false, would be
    // refused too.
    if (!(std::fabs(d) <= kMaxPixel)) return false;
    out = float(d);
    return true;
}
bool ReadXY(const json& j, eng::Vec2& out) {
    return j.contains("x") && j.contains("y") && ReadCoord(j["x"], out.x) && ReadCoord(j["y"], out.y);
}
bool ReadPair(const json& j, eng::Vec2& out) {
    return j.is_array() && j.size() == 2 && ReadCoord(j[0], out.x) && ReadCoord(j[1], out.y);
}
// A whole number within [lo, hi]; false for fractions, other types and values beyond
// (never wrapped into range).
bool ReadWhole(const json& j, int64_t lo, int64_t hi, int64_t& out) {
    // The JSON library keeps whole numbers from 0 up as unsigned, so these take this branch and
    // negative ones the next. The bound is tested before the cast: 18446744073709551615 would
    // otherwise turn into -1. This needs hi to be 0 or more, as it is in the calls here. 5.0 is
    // stored as a floating number and is refused.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(hi)) return false;
        out = int64_t(u);
        return out >= lo;
    }
    if (!j.is_number_integer()) return false;
    out = j.get<int64_t>();
    return out >= lo && out <= hi;
}
} // namespace

// Lines are appended to `out`, which is not cleared first, and the ones before a bad line stay in
// it on false, so a caller should drop `out` when this fails.
bool ParseSession(const std::string& text, std::vector<SessionLine>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    static const char* kActions[] = {"pointer", "swipe", "touches", "click", "call", "app", "dump", "quit"};
    while (std::getline(in, raw)) {
        ++n;
        auto fail = [&](const std::string& why) {
            error = fmt::format("session line {}: {}", n, why);
            return false;
        };
        // Blank lines are skipped but have been counted, so the number in an error matches what an
        // editor shows.
        if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // line turns into an ordinary error.
        json j = json::parse(raw, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        SessionLine l;
        l.lineNumber = n;
        if (j.contains("t")) {
            if (!j["t"].is_number() || !(j["t"].get<double>() >= 0) || !(j["t"].get<double>() <= kMaxRunSeconds))
                return fail("\"t\" must be a time in seconds from 0 to 1000000");
            l.t = j["t"].get<double>();
        }
        if (j.contains("f")) {
            int64_t f = 0;
            if (!ReadWhole(j["f"], 0, kMaxRunFrames, f)) return fail("\"f\" must be a frame number from 0 to 1000000000");
            l.f = f;
        }
        // Equal means both are present or neither is; either way the moment to play the line would
        // be unclear.
        if (l.t.has_value() == l.f.has_value()) return fail("needs exactly one of \"t\" and \"f\"");
        std::string action;
        int actions = 0;
        for (const char* a : kActions)
            if (j.contains(a)) { action = a; ++actions; }
        // Unknown fields are looked for before the actions are counted, so a typing error is
        // named: {"t":1,"clik":"Play"} reports the field "clik" and not a missing action.
        for (auto& [k, _] : j.items()) {
            bool known = k == "t" || k == "f" || k == "x" || k == "y" || k == "arg";
            for (const char* a : kActions) known = known || k == a;
            if (!known) return fail(fmt::format("unknown field \"{}\"", k));
        }
        if (actions != 1) return fail(actions == 0 ? "names no action" : "names more than one action");
        const json& v = j[action];
        if (action == "pointer") {
            const std::string p = v.is_string() ? v.get<std::string>() : "";
            if (p == "down" || p == "move") {
                l.kind = p == "down" ? SessionLine::Kind::PointerDown : SessionLine::Kind::PointerMove;
                if (!ReadXY(j, l.a)) return fail("pointer down and move need numbers \"x\" and \"y\"");
            } else if (p == "up") {
                l.kind = SessionLine::Kind::PointerUp;
                // A release may leave out its position; hasPos then stays false and the player
                // lets go wherever the pointer is at that moment.
                if (j.contains("x") && !ReadXY(j, l.a)) return fail("bad \"x\"/\"y\"");
                l.hasPos = j.contains("x");
            } else {
                return fail("\"pointer\" must be \"down\", \"move\" or \"up\"");
            }
        } else if (action == "swipe") {
            l.kind = SessionLine::Kind::Swipe;
            if (!v.is_object() || !v.contains("from") || !v.contains("to") || !ReadPair(v["from"], l.a) ||
                !ReadPair(v["to"], l.b))
                return fail("\"swipe\" needs \"from\" and \"to\" as [x, y]");
            l.duration = 0.25;
            if (v.contains("duration")) {
                if (!v["duration"].is_number() || !(v["duration"].get<double>() >= 0) || v["duration"].get<double>() > 60)
                    return fail("swipe \"duration\" must be 0 to 60 seconds");
                l.duration = v["duration"].get<double>();
            }
        } else if (action == "touches") {
            // This n hides the line counter only inside this block. `fail` captured the outer one,
            // so its message still names the right line.
            int64_t n = 0;
            if (!ReadWhole(v, 0, 10, n)) return fail("\"touches\" must be a whole number from 0 to 10");
            l.kind = SessionLine::Kind::Touches;
            l.touches = int(n);
        } else if (action == "click") {
            if (!v.is_string() || v.get<std::string>().empty()) return fail("\"click\" needs a control name");
            l.kind = SessionLine::Kind::Click;
            l.name = v.get<std::string>();
        } else if (action == "call") {
            // Only the dot is checked here. Whether the operation exists depends on the scene at
            // play time, and the player logs a refusal then.
            if (!v.is_string() || v.get<std::string>().find('.') == std::string::npos)
                return fail("\"call\" needs an operation \"Class.Operation\"");
            l.kind = SessionLine::Kind::Call;
            l.name = v.get<std::string>();
            if (j.contains("arg")) {
                const json& a = j["arg"];
                int64_t n = 0;
                if (a.is_number_integer()) {
                    // The type written in the file decides the type passed on: 3 becomes an int,
                    // 3.0 a float, and true or false the int 1 or 0.
                    if (!ReadWhole(a, INT_MIN, INT_MAX, n)) return fail("\"arg\" must be within -2147483648 to 2147483647");
                    l.arg = int(n);
                } else if (a.is_number()) {
                    // Also what an operation taking a whole number can be given.
                    const double d = a.get<double>();
                    if (!(d >= double(INT_MIN) && d <= double(INT_MAX)))
                        return fail("\"arg\" must be within -2147483648 to 2147483647");
                    l.arg = float(d);
                } else if (a.is_string()) {
                    l.arg = a.get<std::string>();
                } else if (a.is_boolean()) {
                    l.arg = a.get<bool>() ? 1 : 0;
                } else {
                    return fail("\"arg\" must be a number, a string or a boolean");
                }
            }
        } else if (action == "app") {
            const std::string a = v.is_string() ? v.get<std::string>() : "";
            if (a == "pause") l.kind = SessionLine::Kind::AppPause;
            else if (a == "resume") l.kind = SessionLine::Kind::AppResume;
            else return fail("\"app\" must be \"pause\" or \"resume\"");
        } else if (action == "dump") {
            const std::string d = v.is_string() ? v.get<std::string>() : "";
            if (d != "scene" && d != "prefs" && d != "ads") return fail("\"dump\" must be \"scene\", \"prefs\" or \"ads\"");
            l.kind = SessionLine::Kind::Dump;
            l.name = d;
        } else if (action == "quit") {
            // Only true is accepted: a line with "quit": false would otherwise read as a quit that
            // does not happen.
            if (!(v.is_boolean() && v.get<bool>())) return fail("\"quit\" must be true");
            l.kind = SessionLine::Kind::Quit;
        }
        out.push_back(std::move(l));
    }
    return true;
}

bool LoadSession(const std::string& path, std::vector<SessionLine>& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = fmt::format("session file '{}' is a folder", path);
        return false;
    }
    std::string text, why;
    if (!eng::ReadInputFile(path, kMaxSessionBytes, text, why)) {
        error = "session: " + why;
        return false;
    }
    if (!ParseSession(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The queues hold indexes into lines_, not copies. lines_ must keep its size and order from here
// on, because the cursors depend on these indexes and endOfFrame_ keeps pointers to its elements.
SessionPlayer::SessionPlayer(std::vector<SessionLine> lines) : lines_(std::move(lines)) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        (lines_[i].t ? byTime_ : byFrame_).push_back(i);
        // Known before anything plays, so RunStops can tell at the start whether the session ends
        // the run by itself.
        hasQuit_ = hasQuit_ || lines_[i].kind == SessionLine::Kind::Quit;
    }
    // Stable: lines due at the same moment keep the order of the file.
    std::stable_sort(byTime_.begin(), byTime_.end(), [&](size_t a, size_t b) { return *lines_[a].t < *lines_[b].t; });
    std::stable_sort(byFrame_.begin(), byFrame_.end(), [&](size_t a, size_t b) { return *lines_[a].f < *lines_[b].f; });
}

// Dumps and quits waiting in endOfFrame_ are not counted, so this can be true between Input and
// Render while some are still to be done.
bool SessionPlayer::finished() const {
    return nextTime_ == byTime_.size() && nextFrame_ == byFrame_.size() && swipes_.empty();
}

void SessionPlayer::Input() {
    eng::World& w = eng::World::current();
    auto* input = w.system<eng::InputSystem>();
    const double now = w.time().unscaledTime;
    using K = SessionLine::Kind;

    // Swipes under way: one move per frame along the line, then the release.
    for (auto it = swipes_.begin(); it != swipes_.end();) {
        // The share of the way covered, held at 1. A 0.25 s swipe from (100, 100) to (100, 500) is
        // at k = 0.4 after 0.1 s, so the pointer is at (100, 260). A duration of 0 goes straight
        // to 1, which also avoids dividing by zero.
        const double k = it->duration > 0 ? std::min(1.0, (now - it->start) / it->duration) : 1.0;
        const eng::Vec2 p = it->from + (it->to - it->from) * float(k);
        input->Push({eng::PointerAction::Move, p});
        // At k = 1 the point is the swipe's end, and the release follows the move in the same
        // frame, so the gesture ends where the file says even when the frames do not fall on its
        // last moment.
        if (k >= 1.0) {
            input->Push({eng::PointerAction::Up, p});
            it = swipes_.erase(it);
        } else {
            ++it;
        }
    }

    // The lines due by now, from both orders, played in the order of the file.
    const double nowDue = now + kEps;
    const int64_t frame = int64_t(w.time().frameCount);
    due_.clear();
    // The queue is sorted, so the first line not yet due ends the search. A frame looks at the
    // lines it plays and at most one more per queue, however long the session is; lookedAt_ counts
    // these looks.
    for (; nextTime_ < byTime_.size(); ++nextTime_) {
        ++lookedAt_;
        if (*lines_[byTime_[nextTime_]].t > nowDue) break;
        due_.push_back(byTime_[nextTime_]);
    }
    for (; nextFrame_ < byFrame_.size(); ++nextFrame_) {
        ++lookedAt_;
        if (*lines_[byFrame_[nextFrame_]].f > frame) break;
        due_.push_back(byFrame_[nextFrame_]);
    }
    // The entries are positions in the file, so sorting them restores the file's order across both
    // queues. If the third line is due by frame and the second by time in the same frame, the
    // second plays first, and so does an earlier line with a slightly later time.
    std::sort(due_.begin(), due_.end());
    for (size_t i : due_) {
        const SessionLine& l = lines_[i];
        switch (l.kind) {
        case K::PointerDown: input->Push({eng::PointerAction::Down, l.a}); break;
        case K::PointerMove: input->Push({eng::PointerAction::Move, l.a}); break;
        case K::PointerUp:
            input->Push({eng::PointerAction::Up, l.hasPos ? l.a : input->position()});
            break;
        case K::Swipe:
            input->Push({eng::PointerAction::Down, l.a});
            // The swipes under way were moved before this point, so a new one only presses now and
            // gets its first move in the next frame. Even a swipe of zero duration therefore spans
            // two frames.
            swipes_.push_back({l.a, l.b, now, l.duration});
            break;
        case K::Touches: input->SetTouchCount(l.touches); break;
        case K::Click: {
            auto* ui = w.system<eng::ui::UISystem>();
            eng::Vec2 at;
            std::string why;
            // The control is looked up when the line plays, not when the file is read. One that
            // cannot be clicked at this moment is logged with the reason, and the session goes on.
            if (!ui || !ui->ClickPoint(l.name, at, why)) {
                eng::Logf("click '{}' refused: {}", l.name, ui ? why : "no UI");
            } else {
                input->Push({eng::PointerAction::Down, at});
                input->Push({eng::PointerAction::Up, at});
            }
            break;
        }
        case K::Call:
            if (!w.operations().Call(l.name, l.arg))
                eng::Logf("call '{}' refused: no such operation in this scene", l.name);
            break;
        case K::AppPause: w.SendAppPause(true); eng::Prefs::Flush(); break; // backgrounded: saved now
        case K::AppResume: w.SendAppPause(false); break;
        case K::Dump:
        // Put off until Render, so that a dump describes the frame's result and not the state its
        // input found.
        case K::Quit: endOfFrame_.push_back(&l); break;
        }
    }
}

void SessionPlayer::Render() {
    eng::World& w = eng::World::current();
    for (const SessionLine* l : endOfFrame_) {
        // A quit does not end the loop, so a dump that follows it in the same frame is still
        // written.
        if (l->kind == SessionLine::Kind::Quit) {
            eng::Application::Quit();
            continue;
        }
        // A dump name without a registered function is written as an empty object, so the line
        // appears in the log anyway.
        auto it = dumps_.find(l->name);
        w.log().Write(fmt::format("DUMP {} {}", l->name, it == dumps_.end() ? std::string("{}") : it->second()));
    }
    endOfFrame_.clear();
}

namespace {
double Round4(double v) {
    // 1.23456 becomes 1.2346, which hides tiny float differences between dumps. A value such as
    // -0.00001 rounds to minus zero, which the next line turns into plain 0.
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0 : r; // no "-0"
}

// Adds the object and then its children to one flat list, parents first. An object about to be
// destroyed is left out together with everything below it; an inactive one stays, with "active"
// false.
void DumpObject(eng::SceneObject& o, nlohmann::ordered_json& list) {
    if (o.destroyPending()) return;
    nlohmann::ordered_json j;
    j["name"] = o.name();
    j["active"] = o.activeInHierarchy();
    // Widgets show where they are on the screen (pixels, origin bottom-left).
    eng::Vec3 p = o.transform().position();
    if (auto* wd = o.GetComponent<eng::ui::Widget>()) p = eng::Vec3(wd->screenRect().center(), 0);
    j["position"] = {Round4(p.x), Round4(p.y), Round4(p.z)};
    eng::WidgetFacts facts;
    // The components fill one shared set of facts, and a field that none of them sets is left out
    // of the dump instead of being written as null.
    for (auto& c : o.components()) c->Facts(facts);
    if (facts.text) j["text"] = *facts.text;
    if (facts.value) j["value"] = Round4(*facts.value);
    if (facts.interactable) j["interactable"] = *facts.interactable;
    list.push_back(std::move(j));
    for (auto* child : o.transform().children()) DumpObject(child->object(), list);
}
} // namespace

// Starts only from objects without a parent, since the recursion reaches the rest; starting from
// each object would list children twice. The ordered JSON type keeps the fields in the order they
// are set here, so dumps compare well as text.
std::string DumpScene(eng::World& w) {
    nlohmann::ordered_json j;
    j["scene"] = w.activeScene();
    j["time"] = Round4(w.time().time);
    j["timeScale"] = Round4(w.time().timeScale);
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (auto* o : w.objects())
        if (!o->transform().parent()) DumpObject(*o, objects);
    j["objects"] = std::move(objects);
    return j.dump();
}

// A world without a preference store gives an empty object, not an error.
std::string DumpPrefs(eng::World& w) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (auto* s = w.service<eng::PrefStore>())
        for (auto& [k, v] : s->all()) j[k] = v;
    return j.dump();
}
