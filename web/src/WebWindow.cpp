// The window in a browser page: SDL2 on the page's canvas with a WebGL 2 context
// (OpenGL ES 3.0).  A finger is the primary pointer: the first finger down presses,
// moves and releases it, further fingers only raise the touch count.  The mouse
// still works on a desktop browser.  Positions are the game's pixels, origin
// bottom-left, whatever size the page shows the canvas at.
#include "engine/input/Input.h"
#include "engine/window/Window.h"
#include <SDL.h>
#include <emscripten.h>
#include <set>

namespace eng {

namespace {
bool g_videoUp = false;
// Fingers down now, and the one that drives the pointer (-1: none).
std::set<SDL_FingerID> g_fingers;
SDL_FingerID g_primary = -1;
bool g_primaryLive = false;
} // namespace

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error, int samples) {
    if (!g_videoUp) {
        // Fingers are handled here; SDL's own mouse imitation of them would press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            return nullptr;
        }
        g_videoUp = true;
    }
    std::unique_ptr<Window> w(new Window());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil in the canvas itself: the frame is drawn straight into it, with no
    // off-screen copy of the size of the screen to make each frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Multisampling asks the page's WebGL context for `antialias: true`, resolved by the
    // browser as it composites the canvas (on a phone's tiled GPU nearly free).
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    SDL_Window* sw = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!sw) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;
    }
    w->window_ = sw;
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
        error = std::string("WebGL 2 context: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = ctx;
    SDL_GL_MakeCurrent(sw, ctx);
    // What the canvas's buffer was made with: with depth and stencil the frame is drawn
    // straight into it (the renderer draws off-screen and copies in without them).
    int depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    w->depthStencil_ = depth >= 16 && stencil >= 8;
    w->samples_ = samples > 1 ? samples : 0; // as asked: the browser may still give fewer
    w->width_ = width;
    w->height_ = height;
    return w;
}

WindowEvents Window::Pump(InputSystem* input, int screenW, int screenH) {
    WindowEvents out;
    const float gw = float(screenW > 0 ? screenW : width_);
    const float gh = float(screenH > 0 ? screenH : height_);
    auto fromMouse = [&](int x, int y) {
        const float sx = width_ > 0 ? gw / float(width_) : 1.f;
        const float sy = height_ > 0 ? gh / float(height_) : 1.f;
        return Vec2(float(x) * sx, float(height_ - y) * sy);
    };
    // Finger positions are fractions of the canvas as shown, top-left origin.
    auto fromFinger = [&](float x, float y) { return Vec2(x * gw, (1.f - y) * gh); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) out.escape = true;
            if (e.key.keysym.sym == SDLK_F1 && !e.key.repeat) out.tuningKey = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (input && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && g_fingers.empty())
                input->Push({PointerAction::Down, fromMouse(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (input && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && g_fingers.empty())
                input->Push({PointerAction::Up, fromMouse(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (input && e.motion.which != SDL_TOUCH_MOUSEID && g_fingers.empty())
                input->Push({PointerAction::Move, fromMouse(e.motion.x, e.motion.y)});
            break;
        case SDL_FINGERDOWN:
            g_fingers.insert(e.tfinger.fingerId);
            if (!g_primaryLive) {
                g_primary = e.tfinger.fingerId;
                g_primaryLive = true;
                if (input) input->Push({PointerAction::Down, fromFinger(e.tfinger.x, e.tfinger.y)});
            }
            if (input) input->SetTouchCount(int(g_fingers.size()));
            break;
        case SDL_FINGERMOTION:
            if (input && g_primaryLive && e.tfinger.fingerId == g_primary)
                input->Push({PointerAction::Move, fromFinger(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERUP:
            g_fingers.erase(e.tfinger.fingerId);
            // The pointer is released with the first finger; another finger left down does
            // not take it over (it would jump across the screen mid-swipe).
            if (g_primaryLive && e.tfinger.fingerId == g_primary) {
                g_primaryLive = false;
                if (input) input->Push({PointerAction::Up, fromFinger(e.tfinger.x, e.tfinger.y)});
            }
            if (input) input->SetTouchCount(int(g_fingers.size()));
            break;
        case SDL_WINDOWEVENT:
            // The page going to the background is told by the page itself (fk_app_pause): no
            // frame runs while it is hidden, so this event would reach the game only on its return.
            if (e.window.event == SDL_WINDOWEVENT_HIDDEN) minimized_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_SHOWN) minimized_ = false;
            break;
        default: break;
        }
    }
    return out;
}

void Window::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
    width_ = width;
    height_ = height;
    // The page fits the canvas to the screen again (letterbox, orientation hint).
    EM_ASM({ if (Module.fkLayout) Module.fkLayout(); });
}

void Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }
// The page's canvas shows whole frames only.
void Window::PresentParts(const std::vector<std::array<int, 4>>&) { Swap(); }

double Window::Now() { return emscripten_get_now() / 1000.0; }

void Window::SleepSeconds(double) {} // the browser paces the frames

bool Window::OpenURL(const std::string& url) {
    // The address was checked by the caller (http or https only); it opens in a new tab.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

std::string Window::driver() const { return "emscripten"; }

// A page always has its canvas; whether the browser gives WebGL 2 is told when the window opens.
bool Window::Available(std::string&, bool) { return true; }

bool Window::InvisibleDriver(const std::string&) { return false; }

} // namespace eng
