// Sessions are played in time order with a cursor: each line is looked at when it
// falls due, not on every frame, and lines due together keep the order of the file.
#include "app/Session.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include <gtest/gtest.h>
#include <fmt/format.h>

TEST(SessionCursor, LongSessionsAreLookedAtOnceEachAndInTheOrderOfTheFile) {
    // 80,000 lines over 100 s, written out of order, with a frame-numbered line among them.
    std::string text;
    const int kLines = 80000;
    for (int i = 0; i < kLines; ++i) text += fmt::format("{{\"t\":{},\"touches\":{}}}\n", (kLines - 1 - i) / 800.0, i % 3);
    text += "{\"f\":3,\"touches\":7}\n{\"t\":0,\"touches\":9}\n"; // due in frames 1 and 3: the later line wins
    std::vector<SessionLine> lines;
    std::string error;
    ASSERT_TRUE(ParseSession(text, lines, error)) << error;

    eng::World w;
    w.log().SetMuted(true);
    auto* input = w.AddSystem(std::make_unique<eng::InputSystem>());
    auto* player = w.AddSystem(std::make_unique<SessionPlayer>(std::move(lines)));
    int frames = 0;
    w.Frame(1.0f / 60);
    ++frames;
    // Frame 1 at t = 1/60: the lines at t = 0 ran in file order (the last one at 0 is "9").
    EXPECT_EQ(input->touchCount(), 9);
    for (; !player->finished() && frames < 10000; ++frames) w.Frame(1.0f / 60);
    EXPECT_TRUE(player->finished());
    EXPECT_LE(player->linesLookedAt(), uint64_t(kLines + 2 + 2 * frames)) << "lines looked at again on later frames";
}
