// The floor any windowed frame pays, as a program of its own with no code of the
// game: an SDL2 window with an OpenGL 3.3 core context, a clear, one Dear ImGui
// window with a line of text, a swap.  No off-screen buffer, no vsync.  The window
// benchmark runs it beside the game, with the same arguments and the same log.
//
//   freekick-minimal [--screen WxH] [--frames N | --seconds S] [--fps N]
//
// --fps 0 (the default) draws as fast as it can; --fps N sleeps out each frame as the
// game's own cap does.  With FREEKICK_FRAME_LOG=FILE it writes the steady-clock time at
// the end of the first swap and every frame's time (seconds since start, work in ms).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960, fps = 0;
    long frames = 0;
    double seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--screen")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--frames")) frames = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
        else { std::fprintf(stderr, "unknown flag %s\n", argv[i]); return 2; }
    }
    if (frames <= 0 && seconds <= 0) frames = 600;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) { std::fprintf(stderr, "SDL: %s\n", SDL_GetError()); return 1; }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) { std::fprintf(stderr, "SDL window: %s\n", SDL_GetError()); return 1; }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) { std::fprintf(stderr, "GL 3.3 core: %s\n", SDL_GetError()); return 1; }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(0);

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImGui_ImplOpenGL3_Init("#version 330");

    const double start = Seconds();
    double last = start;
    long long firstPresentNs = 0;
    struct Row { double t, workMs; };
    std::vector<Row> rows;
    bool quit = false;
    for (long n = 0; !quit; ++n) {
        const double frameStart = Seconds();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        io.DisplaySize = ImVec2(float(width), float(height));
        io.DeltaTime = float(std::max(1e-4, frameStart - last));
        last = frameStart;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::Begin("minimal");
        ImGui::Text("minimal loop");
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.3f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
        const double done = Seconds();
        if (!firstPresentNs)
            firstPresentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
        rows.push_back({done - start, (done - frameStart) * 1e3});
        if (frames > 0 && n + 1 >= frames) break;
        if (seconds > 0 && done - start >= seconds) break;
        if (fps > 0) {
            const double left = 1.0 / fps - (Seconds() - frameStart);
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
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
