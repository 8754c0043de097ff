// A counting wrapper over GL: this program defines the GL entry points the game calls,
// counts each call and hands it on to the system's GL (the first definition a call finds
// is this program's own).  A kick is played in a window in this process, and each frame's
// draws, state reads and uploads are read off the counters at the end of its drawing.
#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/World.h"
#include "engine/render/gl/GLRenderer.h"
#include <gtest/gtest.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Counts {
    int draws = 0;      // draw calls of any kind
    int reads = 0;      // state read back from GL: glGet*, glIsEnabled, glGetError, ...
    int stateCalls = 0; // enables, binds, blend, depth, scissor, ...
    long uploadBytes = 0;
};
Counts g_counts;
bool g_counting = false;

template <class F> F Real(const char* name) {
    F f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!f) std::abort();
    return f;
}

} // namespace

// Each wrapper counts when counting is on, then calls the system's function.
#define FK_WRAP(kind, ret, name, params, args)                                       \
    extern "C" ret APIENTRY name params {                                           \
        static const auto real = Real<ret(APIENTRY*) params>(#name);               \
        if (g_counting) kind;                                                       \
        return real args;                                                           \
    }
#define FK_DRAW ++g_counts.draws
#define FK_READ ++g_counts.reads
#define FK_STATE ++g_counts.stateCalls

FK_WRAP(FK_DRAW, void, glDrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i))
FK_WRAP(FK_DRAW, void, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))
FK_WRAP(FK_DRAW, void, glDrawElementsInstanced, (GLenum m, GLsizei c, GLenum t, const void* i, GLsizei n), (m, c, t, i, n))
FK_WRAP(FK_DRAW, void, glDrawArraysInstanced, (GLenum m, GLint f, GLsizei c, GLsizei n), (m, f, c, n))
FK_WRAP(FK_DRAW, void, glDrawRangeElements, (GLenum m, GLuint s, GLuint e, GLsizei c, GLenum t, const void* i), (m, s, e, c, t, i))
FK_WRAP(FK_READ, void, glGetIntegerv, (GLenum p, GLint* d), (p, d))
FK_WRAP(FK_READ, void, glGetFloatv, (GLenum p, GLfloat* d), (p, d))
FK_WRAP(FK_READ, void, glGetBooleanv, (GLenum p, GLboolean* d), (p, d))
FK_WRAP(FK_READ, void, glGetInteger64v, (GLenum p, GLint64* d), (p, d))
FK_WRAP(FK_READ, GLboolean, glIsEnabled, (GLenum c), (c))
FK_WRAP(FK_READ, GLenum, glGetError, (), ())
FK_WRAP(FK_READ, void, glGetFramebufferAttachmentParameteriv, (GLenum t, GLenum a, GLenum p, GLint* d), (t, a, p, d))
FK_WRAP(FK_READ, void, glGetTexParameteriv, (GLenum t, GLenum p, GLint* d), (t, p, d))
FK_WRAP(FK_READ, void, glGetBufferParameteriv, (GLenum t, GLenum p, GLint* d), (t, p, d))
FK_WRAP(FK_READ, void, glGetProgramiv, (GLuint o, GLenum p, GLint* d), (o, p, d))
FK_WRAP(FK_READ, void, glGetShaderiv, (GLuint o, GLenum p, GLint* d), (o, p, d))
FK_WRAP(FK_READ, GLint, glGetUniformLocation, (GLuint o, const GLchar* n), (o, n))
FK_WRAP(FK_READ, void, glGetQueryObjectuiv, (GLuint o, GLenum p, GLuint* d), (o, p, d))
FK_WRAP(FK_READ, void, glGetQueryObjectui64v, (GLuint o, GLenum p, GLuint64* d), (o, p, d))
FK_WRAP(FK_READ, GLenum, glCheckFramebufferStatus, (GLenum t), (t))
FK_WRAP(FK_STATE, void, glEnable, (GLenum c), (c))
FK_WRAP(FK_STATE, void, glDisable, (GLenum c), (c))
FK_WRAP(FK_STATE, void, glUseProgram, (GLuint p), (p))
FK_WRAP(FK_STATE, void, glBindTexture, (GLenum t, GLuint n), (t, n))
FK_WRAP(FK_STATE, void, glBindVertexArray, (GLuint v), (v))
FK_WRAP(FK_STATE, void, glBindBuffer, (GLenum t, GLuint b), (t, b))
FK_WRAP(FK_STATE, void, glBlendFunc, (GLenum s, GLenum d), (s, d))
FK_WRAP(FK_STATE, void, glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
FK_WRAP(FK_STATE, void, glDepthMask, (GLboolean f), (f))
FK_WRAP(FK_STATE, void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
FK_WRAP(FK_STATE, void, glCullFace, (GLenum f), (f))
FK_WRAP(FK_STATE, void, glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))

extern "C" void APIENTRY glBufferData(GLenum t, GLsizeiptr size, const void* data, GLenum usage) {
    static const auto real = Real<void(APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    if (g_counting) g_counts.uploadBytes += long(size);
    real(t, size, data, usage);
}

// Texels sent to a texture count as uploads too (the skinned bodies' bone palette).
extern "C" void APIENTRY glTexSubImage2D(GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
                                         const void* px) {
    static const auto real =
        Real<void(APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>("glTexSubImage2D");
    const long channels = f == GL_RGBA ? 4 : f == GL_RGB ? 3 : f == GL_RG ? 2 : 1;
    const long size = ty == GL_FLOAT ? 4 : 1;
    if (g_counting) g_counts.uploadBytes += long(w) * long(h) * channels * size;
    real(t, l, x, y, w, h, f, ty, px);
}
extern "C" void APIENTRY glBufferSubData(GLenum t, GLintptr o, GLsizeiptr size, const void* data) {
    static const auto real = Real<void(APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    if (g_counting) g_counts.uploadBytes += long(size);
    real(t, o, size, data);
}

namespace {

// After every other drawing system: takes the frame's counts.
class FrameCounter : public eng::FrameSystem {
public:
    struct Frame {
        double time;
        Counts counts;
        int rendererDraws;
    };
    std::vector<Frame> frames;
    int order() const override { return 1000; }
    void Render() override {
        eng::World& w = eng::World::current();
        auto* gl = w.system<eng::gl::GLRenderer>();
        frames.push_back({double(w.time().unscaledTime), g_counts, gl && gl->frameDrawn() ? gl->stats().drawCalls : 0});
        g_counts = {};
    }
};

TEST(GLCalls, AKickInFlightDrawsWithoutReadingGLState) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/window";
    std::filesystem::create_directories(dir);
    const std::string session = dir + "/glcount-kick.jsonl";
    std::ofstream(session) << R"({"t":0.5,"swipe":{"from":[270,150],"to":[300,400],"duration":0.2}})" << "\n";
    std::vector<std::string> args = {"freekick", "--scene", "2.ShootWall", "--fps", "60", "--seconds", "1.2",
                                     "--prefs", ":memory:", "--input", session, "--log", dir + "/glcount.log"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Options opt;
    std::string error;
    ASSERT_EQ(ParseCommandLine(int(argv.size()), argv.data(), opt, error), ParseResult::Ok) << error;
    std::string why;
    if (!WindowAvailable(why)) GTEST_SKIP() << "no GL window here: " << why;
    Game game;
    ASSERT_TRUE(CreateGame(opt, game, error)) << error;
    ASSERT_TRUE(StartGame(opt, game, error)) << error;
    FrameCounter* counter = game.world->AddSystem(std::make_unique<FrameCounter>());
    g_counting = true;
    const bool ran = RunWindowed(opt, game);
    g_counting = false;
    ASSERT_TRUE(ran);

    // The ball is in flight, the camera following it, from 0.75 s until it reaches the goal.
    int flight = 0;
    FILE* out = std::fopen((dir + "/glcount-frames.txt").c_str(), "w");
    for (const auto& f : counter->frames) {
        if (out)
            std::fprintf(out, "t=%.3f draws=%d reads=%d state_calls=%d upload_bytes=%ld\n", f.time, f.counts.draws,
                         f.counts.reads, f.counts.stateCalls, f.counts.uploadBytes);
        if (f.time < 0.8 || f.time > 1.15) continue;
        ++flight;
        EXPECT_EQ(f.counts.reads, 0) << "GL state read back in the frame at " << f.time << " s";
        // What reaches GL is what the renderer says it drew (the 3D frame and the UI).
        EXPECT_EQ(f.counts.draws, f.rendererDraws) << "at " << f.time << " s";
        EXPECT_GT(f.counts.draws, 0) << "at " << f.time << " s";
    }
    if (out) std::fclose(out);
    EXPECT_GE(flight, 15);
}

} // namespace
