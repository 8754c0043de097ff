// Session files of random and mutated lines, with a fixed seed: the parser never
// crashes, and a refusal always names a line of the file.
#include "app/Session.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <regex>

namespace {
const char* kValid[] = {
    R"({"t":1.0,"pointer":"down","x":270,"y":120})",
    R"({"t":1.1,"pointer":"move","x":270,"y":400})",
    R"({"t":1.2,"pointer":"up"})",
    R"({"t":1.0,"swipe":{"from":[270,120],"to":[300,700],"duration":0.25}})",
    R"({"t":2.0,"touches":2})",
    R"({"t":3.0,"click":"SelectLevels:3"})",
    R"({"t":3.0,"call":"MainmenuHandler.SelectLevels","arg":3})",
    R"({"t":4.0,"app":"pause"})",
    R"({"f":6,"dump":"scene"})",
    R"({"t":7.0,"quit":true})",
};

// Makes one to four random edits and stops early once the string is empty, which also keeps the
// modulo by its size from dividing by zero.
std::string Mutate(std::string s, std::mt19937& rng) {
    const int edits = 1 + int(rng() % 4);
    static const char* kPieces[] = {"{", "}", "[", "]", ",", ":", "\"", "1e999", "-1", "null", "true",
                                    "\"t\":", "\"f\":", "NaN", "\\u0000", "0.5", "[1,2]", "\"x\"", "99999999999"};
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const size_t at = rng() % s.size();
        switch (rng() % 4) {
        // The new byte can have any value, including a newline that splits the line in two or a
        // zero byte.
        case 0: s[at] = char(rng()); break;
        // erase stops at the end of the string, so a count that runs past it is harmless.
        case 1: s.erase(at, 1 + rng() % 4); break;
        case 2: s.insert(at, kPieces[rng() % std::size(kPieces)]); break;
        // Cutting at position 0 empties the string and so ends the edits.
        case 3: s = s.substr(0, at); break;
        }
    }
    return s;
}
} // namespace

TEST(SessionFuzz, RandomAndMutatedLinesNeverCrashAndRefusalsNameTheLine) {
    // The fixed seed gives the same files on every run, so a failing round can be repeated. Adding
    // or reordering a call to rng changes all that follow it.
    std::mt19937 rng(20261222);
    const std::regex lineRef(R"(session line (\d+): )");
    int accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int lines = 1 + int(rng() % 6);
        for (int l = 0; l < lines; ++l) {
            std::string line = kValid[rng() % std::size(kValid)];
            if (rng() % 3 == 0) line = Mutate(line, rng);
            // About one line in twenty is replaced by 0 to 79 random bytes, whether or not it was
            // mutated before.
            if (rng() % 20 == 0) { line.assign(rng() % 80, ' '); for (auto& c : line) c = char(rng()); }
            text += line + "\n";
        }
        std::vector<SessionLine> out;
        std::string error;
        if (ParseSession(text, out, error)) {
            ++accepted;
            for (auto& l : out) {
                // An accepted line is timed either in seconds or by frame number, never by both
                // and never by neither.
                ASSERT_TRUE(l.t.has_value() != l.f.has_value());
                // Pieces such as 1e999 and NaN are inserted to try this: no coordinate of an
                // accepted line may be infinite or NaN.
                ASSERT_TRUE(std::isfinite(l.a.x) && std::isfinite(l.a.y) && std::isfinite(l.b.x) && std::isfinite(l.b.y));
                if (l.t) { ASSERT_GE(*l.t, 0); }
            }
        } else {
            ++refused;
            std::smatch m;
            // The pattern captures the line number, which is then checked against the text.
            // Changing the wording of the parser's message breaks this match.
            ASSERT_TRUE(std::regex_search(error, m, lineRef)) << error;
            const int n = std::stoi(m[1]);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, int(std::count(text.begin(), text.end(), '\n'))); // random bytes may hold newlines
        }
    }
    // Both outcomes must be common, or the checks in one of the two branches would hardly have
    // run.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}
