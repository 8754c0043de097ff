#pragma once
// Shared by the render checks: a real window (SDL's offscreen driver when there
// is no display), the GL renderer and the UI drawing on a world, and helpers to
// look at the drawn frame.  Without GL the checks skip.
#include "engine/core/World.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/ui/ImGuiDrawer.h"
#include "engine/window/Window.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace rendertest {

/// Where screenshots are kept as test outputs.
inline std::string OutputDir() {
    std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/render";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void UseOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

struct GLWorld {
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Window> window;
    eng::gl::GLRenderer* gl = nullptr;
    eng::ui::ImGuiDrawer* ui = nullptr;
    std::string error;

    /// False (with `error`) when no GL window can be had here.
    bool Open(int w, int h) {
        UseOffscreenWithoutDisplay();
        eng::WorldConfig cfg;
        cfg.headless = false;
        cfg.screenWidth = w;
        cfg.screenHeight = h;
        world = std::make_unique<eng::World>(cfg);
        window = eng::Window::Open("render test", w, h, error);
        if (!window) return false;
        auto r = std::make_unique<eng::gl::GLRenderer>();
        if (!r->Init(error)) return false;
        auto d = std::make_unique<eng::ui::ImGuiDrawer>();
        if (!d->Init(error)) return false;
        gl = world->AddSystem(std::move(r));
        ui = world->AddSystem(std::move(d));
        return true;
    }
    ~GLWorld() {
        world.reset(); // systems release GL objects while the context still exists
        window.reset();
    }
};

inline bool Near(const eng::Vec3& c, const eng::Vec3& want, float tol) {
    return std::abs(c.x - want.x) < tol && std::abs(c.y - want.y) < tol && std::abs(c.z - want.z) < tol;
}
inline bool Greenish(const eng::Vec3& c) { return c.y > c.x * 1.3f && c.y > c.z * 1.3f && c.y > 60; }
inline bool Whitish(const eng::Vec3& c) { return c.x > 170 && c.y > 170 && c.z > 170; }

} // namespace rendertest
