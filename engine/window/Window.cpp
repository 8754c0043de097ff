#include "engine/window/Window.h"
#include "engine/input/Input.h"
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(FK_HAVE_X11)
#include <X11/Xutil.h>
#endif
#include <cstring>
#include <cstdlib>

namespace eng {

namespace {
// SDL's video part is opened with the first window and kept for the life of the
// process: closing it unloads the GL driver, which a later window would load again.
bool g_videoUp = false;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error, int samples) {
    if (!g_videoUp) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return nullptr;
        }
        // Held for the process too: without it the last window's destruction would unload
        // the GL library and its driver, and the next window would pay for loading it again.
        SDL_GL_LoadLibrary(nullptr);
        g_videoUp = true;
    }
    std::unique_ptr<Window> w(new Window());
    // Core 3.3: the drawing code keeps to what GLES 3.0 also has.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn straight into the window's buffer: depth, and stencil for the shadows.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    SDL_Window* sw = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!sw) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    w->window_ = sw;
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
        error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = ctx;
    SDL_GL_MakeCurrent(sw, ctx);
    int depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    w->depthStencil_ = depth >= 16 && stencil >= 8;
    // As asked (a window whose visual cannot have them is not made): asking GL back
    // has Mesa make a second buffer of the window's size.
    w->samples_ = samples > 1 ? samples : 0;
    SDL_GL_SetSwapInterval(0); // the front caps the frame rate itself (vsync fails under Xvfb)
    w->width_ = w->openedW_ = width;
    w->height_ = w->openedH_ = height;
    // The offscreen driver draws into a buffer made once: resizing the window leaves it be.
    const char* driver = SDL_GetCurrentVideoDriver();
    w->fixedBuffer_ = driver && std::string(driver) == "offscreen";
    w->FindPartialPresent();
    return w;
}

bool Window::InvisibleDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

bool Window::Available(std::string& why, bool tryContext) {
    if (!g_videoUp) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        SDL_GL_LoadLibrary(nullptr); // kept for the window that follows, as Open does
        g_videoUp = true;
    }
    auto fail = [&](std::string text) {
        why = std::move(text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit(); // frees what SDL keeps besides
        g_videoUp = false;
        return false;
    };
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string driver = d ? d : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (InvisibleDriver(driver) && !(asked && driver == asked))
        return fail("no display can be reached (SDL fell back to its invisible '" + driver + "' driver)");
    if (!tryContext) return true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* sw = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sw) return fail(std::string("SDL window: ") + SDL_GetError());
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
        const std::string e = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(sw);
        return fail(e);
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(sw);
    return true;
}

WindowEvents Window::Pump(InputSystem* input, int screenW, int screenH) {
    WindowEvents out;
    SDL_Event e;
    // A window manager may give the window another size than asked: pointer positions
    // are scaled to the screen the game lays out for, origin bottom-left.
    auto toPixels = [&](int x, int y) {
        const float sx = (screenW > 0 && width_ > 0) ? float(screenW) / float(width_) : 1.f;
        const float sy = (screenH > 0 && height_ > 0) ? float(screenH) / float(height_) : 1.f;
        return Vec2(float(x) * sx, float(height_ - y) * sy);
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) out.escape = true;
            if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) out.tuningKey = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (input && e.button.button == SDL_BUTTON_LEFT)
                input->Push({PointerAction::Down, toPixels(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (input && e.button.button == SDL_BUTTON_LEFT)
                input->Push({PointerAction::Up, toPixels(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (input) input->Push({PointerAction::Move, toPixels(e.motion.x, e.motion.y)});
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.quit = true;
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) { minimized_ = true; out.appPause = 1; }
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED && minimized_) { minimized_ = false; out.appPause = -1; }
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) out.exposed = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                width_ = e.window.data1;
                height_ = e.window.data2;
            }
            break;
        default: break;
        }
    }
    return out;
}

void Window::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
    // The game lays out for the size it asked for; the window manager may still say otherwise.
    width_ = width;
    height_ = height;
}

void Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::Flush() {
    if (!flush_) flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    if (flush_) flush_();
}

// On X11 GL draws into the window itself (SDL's GLX drawable is the X window), and Mesa's
// GLX_MESA_copy_sub_buffer copies a rectangle of the back buffer to the screen, leaving the
// back buffer as it was: a frame that changed in a few places is shown by those places.
void Window::FindPartialPresent() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window_), &info) || info.subsystem != SDL_SYSWM_X11) return;
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (!query || !info.info.x11.display) return;
    const char* ext = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (!ext) return;
    // A whole name in the space-separated list, not a prefix of another.
    const std::string list = std::string(" ") + ext + " ";
    if (list.find(" GLX_MESA_copy_sub_buffer ") == std::string::npos) return;
    auto copy = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(
        SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!copy) return;
    display_ = info.info.x11.display;
    drawable_ = static_cast<unsigned long>(info.info.x11.window);
    copySubBuffer_ = copy;
#endif
}

bool Window::ReadShown(int x, int y, std::array<uint8_t, 3>& rgb) const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(FK_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window_), &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    XImage* img = XGetImage(info.info.x11.display, info.info.x11.window, x, height_ - 1 - y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long p = XGetPixel(img, 0, 0);
    auto channel = [&](unsigned long mask) {
        if (!mask) return uint8_t(0);
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long v = (p & mask) >> shift, top = mask >> shift;
        return uint8_t(v * 255 / top);
    };
    rgb = {channel(img->red_mask), channel(img->green_mask), channel(img->blue_mask)};
    XDestroyImage(img);
    return true;
#else
    (void)x; (void)y; (void)rgb;
    return false;
#endif
}

void Window::PresentParts(const std::vector<std::array<int, 4>>& parts) {
    if (!copySubBuffer_) { Swap(); return; }
    for (const auto& p : parts)
        if (p[2] > 0 && p[3] > 0) copySubBuffer_(display_, drawable_, p[0], p[1], p[2], p[3]);
}

double Window::Now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void Window::SleepSeconds(double s) {
    if (s > 0) SDL_Delay(Uint32(s * 1000.0));
}

bool Window::OpenURL(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

} // namespace eng
