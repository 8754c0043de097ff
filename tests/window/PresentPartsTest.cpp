// A window that shows parts of its buffer without a swap (X11 with Mesa's
// GLX_MESA_copy_sub_buffer): the part shown reaches the screen, nothing else does, and the
// buffer keeps the whole frame for the next one to be drawn over.  Needs an X display: CTest
// also runs it under xvfb-run when that is installed.
#include "engine/window/Window.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the window's buffer holds at a pixel.
std::array<int, 3> Drawn(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

// What the display shows there.
std::array<int, 3> Shown(const eng::Window& w, int x, int y) {
    std::array<uint8_t, 3> rgb{};
    EXPECT_TRUE(w.ReadShown(x, y, rgb));
    return {rgb[0], rgb[1], rgb[2]};
}

void Fill(float r, float g, float b, const std::array<int, 4>* part = nullptr) {
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor((*part)[0], (*part)[1], (*part)[2], (*part)[3]);
    }
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(WindowParts, AShownPartReachesTheScreenAloneAndTheBufferKeepsTheFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display here (CTest runs this under xvfb-run too)";
    std::string error;
    auto window = eng::Window::Open("parts", 64, 64, error);
    if (!window) GTEST_SKIP() << "no GL window here: " << error;
    if (!window->CanPresentParts()) GTEST_SKIP() << "this display's GL cannot show parts of a window";
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

    Fill(1, 0, 0);
    window->PresentParts({{0, 0, 64, 64}});
    glFinish();
    EXPECT_EQ(Shown(*window, 40, 40), red) << "the whole frame, shown as one part";

    // The whole buffer drawn over in blue, a green part in it, and only that part shown.
    const std::array<int, 4> part{0, 0, 16, 16};
    Fill(0, 0, 1);
    Fill(0, 1, 0, &part);
    window->PresentParts({part});
    glFinish();
    EXPECT_EQ(Shown(*window, 8, 8), green) << "the part shown";
    EXPECT_EQ(Shown(*window, 40, 40), red) << "outside the part, the screen as it was";
    EXPECT_EQ(Drawn(40, 40), blue) << "the buffer keeps what was drawn in it";
    EXPECT_EQ(Drawn(8, 8), green);

    // Drawn but not shown: the screen does not change.
    Fill(0, 0, 1, &part);
    glFinish();
    EXPECT_EQ(Shown(*window, 8, 8), green) << "drawn but not shown";
}

} // namespace
