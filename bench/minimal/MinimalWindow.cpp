// The clear-only loop: the floor any windowed frame pays, as a program of its own with
// no code of the game: an SDL2 window with an OpenGL 3.3 core context, a clear, one Dear
// ImGui window with a line of text, a swap.  No off-screen buffer, no vsync.  The window
// benchmark runs it beside the game, with the same arguments and the same log.
//
//   freekick-minimal [--screen WxH] [--frames N | --seconds S] [--fps N]
#include "BenchWindow.h"
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

int main(int argc, char** argv) {
    bench::Args a;
    if (!a.Parse(argc, argv)) return 2;
    bench::Window w;
    if (!w.Open("minimal", a.width, a.height)) return 1;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImGui_ImplOpenGL3_Init("#version 330");
    double last = 0;
    bench::Loop(a, w, [&](double t) {
        io.DisplaySize = ImVec2(float(a.width), float(a.height));
        io.DeltaTime = float(std::max(1e-4, t - last));
        last = t;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::Begin("minimal");
        ImGui::Text("minimal loop");
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, a.width, a.height);
        glClearColor(0.1f, 0.3f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    });
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
