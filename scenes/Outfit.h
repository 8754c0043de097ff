#pragma once
// The outfit chosen in the menu's editor, kept for the match: the materials the
// editor dresses its models in (a choice changes their textures), shared with the
// footballer at the ball.  Empty until the menu has been built in this run.
#include <memory>

namespace eng { class Material; }

struct Outfit {
    std::shared_ptr<eng::Material> shirt, pants, shoes, gloves, socks, football;
    /// The outfit of this run (one per thread, as the scenes are).
    static Outfit& Current();
};
