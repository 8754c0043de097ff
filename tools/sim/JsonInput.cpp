/*
 * Reads a JSON input and turns what can go wrong with it into one message that says where the
 * fault is. The text is first scanned for its nesting depth, then parsed with a callback that
 * keeps track of the entry being read. Syntax faults are placed by line and column, other library
 * faults by that entry.
 */
#include "tools/sim/JsonInput.h"
#include "engine/files/InputFile.h"
#include <fmt/format.h>
#include <vector>

namespace sim {

namespace {

using json = nlohmann::json;

// Line and column of byte `at` (1-based).
std::string Where(const std::string& text, size_t at) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, col = 1;
        else ++col;
    }
    return fmt::format("line {}, column {}", line, col);
}

// The deepest nesting of lists and objects, outside strings; the byte where it first
// goes beyond `limit` in `at`.
bool DepthWithin(const std::string& text, int limit, size_t& at) {
    // Only the depth is followed; whether the brackets pair up is left to the parser. The escape
    // flag keeps a \" from ending the string early, which would make brackets inside the text
    // count.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 64 the 64th open bracket still passes; the 65th stops the scan and
            // its byte is handed back.
            if (++depth > limit) {
                at = i;
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool ReadJsonFile(const std::string& flag, const std::string& path, std::string& text, std::string& error) {
    std::string why;
    if (!eng::ReadInputFile(path, kMaxJsonBytes, text, why)) {
        error = flag + ": " + why;
        return false;
    }
    return true;
}

bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::string& error) {
    size_t at = 0;
    if (!DepthWithin(text, kMaxJsonDepth, at)) {
        error = fmt::format("{}: {}: nested deeper than {} lists and objects", file, Where(text, at), kMaxJsonDepth);
        return false;
    }
    // The entry being read, for a fault the library reports without one.
    struct Level {
        bool list;
        size_t index;
        std::string key;
    };
    // One level per open list or object, outermost first. It is not unwound when the parser
    // throws, so the handlers below can still ask where it was. For {"a": [1, 1e400]} the first
    // value moves the index to 1, the second throws, and entry() gives "a[1]".
    std::vector<Level> path;
    auto entry = [&] {
        std::string s;
        for (const Level& l : path) s += l.list ? fmt::format("[{}]", l.index) : (s.empty() ? "" : ".") + l.key;
        return s.empty() ? std::string("the top level") : s;
    };
    // Called after each finished value, lists and objects included, so the index names the element
    // that comes next. Inside an object it does nothing, as the key event names the entry there.
    auto next = [&] {
        if (!path.empty() && path.back().list) ++path.back().index;
    };
    const json::parser_callback_t track = [&](int, json::parse_event_t ev, json& parsed) {
        switch (ev) {
        case json::parse_event_t::object_start: path.push_back({false, 0, {}}); break;
        case json::parse_event_t::array_start: path.push_back({true, 0, {}}); break;
        case json::parse_event_t::key:
            if (!path.empty()) path.back().key = parsed.is_string() ? parsed.get<std::string>() : parsed.dump();
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!path.empty()) path.pop_back();
            next();
            break;
        case json::parse_event_t::value: next(); break;
        }
        // True keeps the value; the callback only watches and filters nothing out.
        return true;
    };
    try {
        // `out` is assigned only after the parse has returned, so a failed one leaves the caller's
        // value as it was.
        out = json::parse(text, track);
    } catch (const json::parse_error& e) {
        // The library counts bytes from 1 and Where from 0; the test keeps a position of 0 from
        // wrapping round.
        error = fmt::format("{}: {}: not JSON ({})", file, Where(text, e.byte > 0 ? e.byte - 1 : 0), e.what());
        return false;
    } catch (const json::out_of_range& e) {
        // The library's own words name the number: "number overflow parsing '1e400'".
        const std::string what = e.what();
        const size_t q = what.find('\'');
        const std::string number = q == std::string::npos ? "" : what.substr(q + 1, what.rfind('\'') - q - 1);
        error = fmt::format("{}: {}: the number {} is beyond what a number can hold", file, entry(),
                            number.empty() ? "there" : number);
        return false;
    } catch (const json::exception& e) {
        // The base class of the two exceptions above, so it has to be caught last.
        error = fmt::format("{}: {}: {}", file, entry(), e.what());
        return false;
    }
    return true;
}

} // namespace sim
