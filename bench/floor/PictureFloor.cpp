// The picture floor: the least work any renderer must do to put a new picture of the
// game's size on screen each frame, as a program of its own with no code of the game.
// Each frame it draws the game's own ball-in-flight frame (a PNG the game wrote) as one
// full-screen textured quad, a moving ball over it and one line of text (Dear ImGui, as
// the clear-only loop), then swaps.  No depth buffer use, no blending but the text's.
//
//   freekick-picture-floor --picture FRAME.png [--screen WxH] [--frames N | --seconds S] [--fps N]
#include "../minimal/BenchWindow.h"
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#include <cmath>

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos; // 0..1 over the quad
uniform vec4 uRect;                // x, y, w, h in clip space
out vec2 vUV;
void main() {
    vUV = aPos;
    gl_Position = vec4(uRect.xy + aPos * uRect.zw, 0.0, 1.0);
}
)";
const char* kFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform int uBall;
out vec4 fragColor;
void main() {
    if (uBall == 1) {
        vec2 d = vUV * 2.0 - 1.0;
        if (dot(d, d) > 1.0) discard;
        fragColor = vec4(vec3(0.95 - 0.25 * d.y), 1.0);
    } else {
        fragColor = texture(uTex, vUV);
    }
}
)";

GLuint Shader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    bench::Args a;
    if (!a.Parse(argc, argv)) return 2;
    if (a.picture.empty()) { std::fprintf(stderr, "--picture FRAME.png is needed\n"); return 2; }
    int pw = 0, ph = 0, n = 0;
    stbi_set_flip_vertically_on_load(1); // GL's rows bottom first
    unsigned char* px = stbi_load(a.picture.c_str(), &pw, &ph, &n, 4);
    if (!px) { std::fprintf(stderr, "cannot read %s\n", a.picture.c_str()); return 1; }
    bench::Window w;
    if (!w.Open("picture floor", a.width, a.height)) return 1;

    GLuint prog = glCreateProgram();
    glAttachShader(prog, Shader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(prog);
    const GLint uRect = glGetUniformLocation(prog, "uRect"), uBall = glGetUniformLocation(prog, "uBall"),
                uTex = glGetUniformLocation(prog, "uTex");
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    stbi_image_free(px);
    const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImGui_ImplOpenGL3_Init("#version 330");
    double last = 0;
    const float ballW = 0.06f, ballH = ballW * float(a.width) / float(a.height);
    bench::Loop(a, w, [&](double t) {
        io.DisplaySize = ImVec2(float(a.width), float(a.height));
        io.DeltaTime = float(std::max(1e-4, t - last));
        last = t;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::Begin("floor");
        ImGui::Text("Goals 0 / 1");
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, a.width, a.height);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(prog);
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniform1i(uTex, 0);
        glUniform1i(uBall, 0);
        glUniform4f(uRect, -1, -1, 2, 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The ball on its way from the foot to the goal, a second to cross.
        const float f = float(std::fmod(t, 1.0));
        glUniform1i(uBall, 1);
        glUniform4f(uRect, -0.1f + 0.1f * f, -0.8f + 1.0f * f, ballW * (1.f - 0.6f * f), ballH * (1.f - 0.6f * f));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    });
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    return 0;
}
