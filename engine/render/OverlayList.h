#pragma once
// The UI's drawing for one frame as plain vertex lists, free of GL and of the UI library:
// triangles in screen pixels (origin top-left), each command a range of indices with its
// clip rectangle and texture.  The GL back end draws it after the 3D frame, with its own
// state cache (nothing read back from GL).
#include <cstdint>
#include <vector>

namespace eng {

struct OverlayList {
    struct Vertex {
        float x, y, u, v;
        uint32_t rgba; // bytes r, g, b, a in memory order
    };
    struct Command {
        float clip[4];       // x0, y0, x1, y1 in pixels, origin top-left
        uint32_t texture;    // the back end's texture name
        uint32_t firstIndex; // into `indices`
        uint32_t count;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Command> commands;
    float width = 0, height = 0; // the screen it was laid out for
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

} // namespace eng
