// The window code the bench's own programs share (the clear-only loop and the picture
// floor): their flags, an SDL2 window with an OpenGL 3.3 core context and no vsync, the
// frame loop with its optional cap, and the frame log the window benchmark reads.
//
//   [--screen WxH] [--frames N | --seconds S] [--fps N] [--picture FILE]
//
// --fps 0 (the default) draws as fast as it can; --fps N sleeps out each frame as the
// game's own cap does.  With FREEKICK_FRAME_LOG=FILE the steady-clock time at the end of
// the first swap and every frame's time (seconds since start, work in ms) go to FILE.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Args {
    int width = 540, height = 960, fps = 0;
    long frames = 0;
    double seconds = 0;
    std::string picture;
    /// False (with a message) for an unknown flag.
    bool Parse(int argc, char** argv) {
        for (int i = 1; i + 1 < argc; i += 2) {
            if (!std::strcmp(argv[i], "--screen")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
            else if (!std::strcmp(argv[i], "--frames")) frames = std::atol(argv[i + 1]);
            else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
            else if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
            else if (!std::strcmp(argv[i], "--picture")) picture = argv[i + 1];
            else { std::fprintf(stderr, "unknown flag %s\n", argv[i]); return false; }
        }
        if (frames <= 0 && seconds <= 0) frames = 600;
        return width > 0 && height > 0;
    }
};

class Window {
public:
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool Open(const char* title, int width, int height) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) { std::fprintf(stderr, "SDL: %s\n", SDL_GetError()); return false; }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) { std::fprintf(stderr, "SDL window: %s\n", SDL_GetError()); return false; }
        gl = SDL_GL_CreateContext(window);
        if (!gl) { std::fprintf(stderr, "GL 3.3 core: %s\n", SDL_GetError()); return false; }
        SDL_GL_MakeCurrent(window, gl);
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

/// Runs `frame(seconds since start)` then a swap, frame after frame, until the flags say
/// stop or the window is closed; writes the frame log.  The frame's work is timed from
/// before the events to the end of the swap.
inline void Loop(const Args& a, Window& w, const std::function<void(double)>& frame) {
    const double start = Seconds();
    long long firstPresentNs = 0;
    struct Row { double t, workMs; };
    std::vector<Row> rows;
    bool quit = false;
    for (long n = 0; !quit; ++n) {
        const double frameStart = Seconds();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        frame(frameStart - start);
        SDL_GL_SwapWindow(w.window);
        const double done = Seconds();
        if (!firstPresentNs)
            firstPresentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
        rows.push_back({done - start, (done - frameStart) * 1e3});
        if (a.frames > 0 && n + 1 >= a.frames) break;
        if (a.seconds > 0 && done - start >= a.seconds) break;
        if (a.fps > 0) {
            const double left = 1.0 / a.fps - (Seconds() - frameStart);
            if (left > 0) SDL_Delay(Uint32(left * 1000.0));
        }
    }
    if (const char* file = std::getenv("FREEKICK_FRAME_LOG")) {
        if (FILE* f = std::fopen(file, "w")) {
            std::fprintf(f, "first_present_ns %lld\n", firstPresentNs);
            for (const Row& r : rows) std::fprintf(f, "%.6f %.4f 1\n", r.t, r.workMs);
            std::fclose(f);
        }
    }
}

} // namespace bench
