// A reference page for the bench: the least a WebGL 2 game with Dear ImGui draws per
// frame (SDL2 window at 540x960, clear, one ImGui window with a line of text), timed per
// frame the way the game's page is (the frame callback up to glFinish).  ImGui's own GL
// back end reads GL state back every frame, so this page pays those round trips too; the
// bench's baseline is web/minimal.html, which does not.
#include <SDL.h>
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace {
SDL_Window* g_window = nullptr;

void Frame() {
    const double start = emscripten_get_now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) ImGui_ImplSDL2_ProcessEvent(&e);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("Minimal");
    ImGui::Text("A WebGL 2 clear and one window");
    ImGui::End();
    ImGui::Render();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.3f, 0.1f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(g_window);
    glFinish();
    const double ms = emscripten_get_now() - start;
    EM_ASM({ if (Module.fkFrame) Module.fkFrame($0, 'minimal-imgui'); }, ms);
}
} // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    g_window = SDL_CreateWindow("Minimal", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext ctx = SDL_GL_CreateContext(g_window);
    SDL_GL_MakeCurrent(g_window, ctx);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(g_window, ctx);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    EM_ASM({ if (Module.fkFirstFrame) Module.fkFirstFrame('minimal-imgui'); });
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
