#pragma once
// The desktop window on SDL2 with an OpenGL 3.3 core context.  It turns SDL's
// events into what the game knows: the mouse as the primary pointer (pixels,
// origin bottom-left) fed to eng::InputSystem, Esc, closing, and minimising as
// the application going to the background.  Only this module includes SDL.
#include "engine/core/Math.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class InputSystem;

struct WindowEvents {
    bool quit = false;         ///< the window was closed
    bool escape = false;       ///< Esc was pressed this pump
    bool tuningKey = false;    ///< F1 was pressed this pump (opens or closes the tuning panels)
    int appPause = 0;          ///< +1 went to the background, -1 came back, 0 no change
    bool exposed = false;      ///< the window's contents on screen were lost (drawn over) and need showing again
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens a window of `width` x `height` pixels with a GL 3.3 core context made
    /// current.  Null with `error` set when SDL or GL cannot give one.
    /// `samples` > 1 asks for a multisampled window buffer of that many samples a pixel.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error,
                                        int samples = 0);
    /// True when a window can be shown here: SDL's video starts on a real display (its
    /// invisible "offscreen" or "dummy" drivers only when SDL_VIDEODRIVER names them) and,
    /// with `tryContext`, gives a GL 3.3 core context to a hidden window.  False with `why`
    /// otherwise (no or a dead display).  SDL's video stays up for the window that follows.
    static bool Available(std::string& why, bool tryContext = true);
    /// True when the driver in use draws to no screen ("offscreen", "dummy").
    static bool InvisibleDriver(const std::string& driver);

    /// Handles pending events; pointer events go to `input` (may be null), in pixels of a
    /// screen of `screenW` x `screenH` (the size the game lays out for; 0 = the window's).
    WindowEvents Pump(InputSystem* input, int screenW = 0, int screenH = 0);
    /// Resizes to follow the screen's orientation (no-op when already that size).
    void Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    /// The size of the buffer GL draws into: the window's, except on a surface that keeps
    /// the size it was opened with (SDL's offscreen driver).
    int bufferWidth() const { return fixedBuffer_ ? openedW_ : width_; }
    int bufferHeight() const { return fixedBuffer_ ? openedH_ : height_; }
    /// Shows the frame drawn since the last swap.
    void Swap();
    /// Hands what was drawn so far to the GL without waiting for it: a GL that draws on
    /// threads of its own (Mesa's llvmpipe) starts on it while the caller goes on; a Swap
    /// later shows it.
    void Flush();
    /// Whether the window's buffer has depth (16 bits or more) and stencil (8 or more), as
    /// its context was made: the renderer draws straight into it then, without asking GL.
    bool hasDepthStencil() const { return depthStencil_; }
    /// Samples a pixel of the window's buffer as its context was made (0: not multisampled).
    int samples() const { return samples_; }
    /// Whether parts of the window's buffer can be shown without a swap, the buffer keeping
    /// what was drawn in it (an X11 display whose GL has GLX_MESA_copy_sub_buffer).
    bool CanPresentParts() const { return copySubBuffer_ != nullptr; }
    /// Shows these parts (x, y, width, height; origin bottom-left) of what was drawn in the
    /// window's buffer, which keeps its contents; a swap when parts cannot be shown.
    void PresentParts(const std::vector<std::array<int, 4>>& parts);
    /// What the display shows at a pixel of the window (origin bottom-left), read back from
    /// it (checks); false where it cannot be read (no X11 display).
    bool ReadShown(int x, int y, std::array<uint8_t, 3>& rgb) const;
    /// Seconds since an arbitrary start, high resolution.
    static double Now();
    static void SleepSeconds(double s);
    /// Opens an address in the desktop's browser (the caller has checked it).
    static bool OpenURL(const std::string& url);
    /// Which SDL video driver is in use ("x11", "offscreen"...).
    std::string driver() const;

private:
    Window() = default;
    void FindPartialPresent();
    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    int width_ = 0, height_ = 0;
    int openedW_ = 0, openedH_ = 0;
    bool fixedBuffer_ = false;
    bool minimized_ = false;
    bool depthStencil_ = false;
    int samples_ = 0;
    void* display_ = nullptr;        // the X11 display, for showing parts
    unsigned long drawable_ = 0;     // the X11 window GL draws into
    void (*copySubBuffer_)(void*, unsigned long, int, int, int, int) = nullptr;
    void (*flush_)() = nullptr; // glFlush of the window's context
};

} // namespace eng
