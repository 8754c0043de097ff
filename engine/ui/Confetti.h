#pragma once
// A short burst of confetti over a widget: small coloured pieces thrown up from
// its lower middle that fall, drift and fade.  Runs in real time, so it plays
// while the game's time is stopped (a reward panel).  Its own random source, so
// a burst never changes the game's random sequence.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <vector>

namespace eng::ui {

class Confetti : public Component {
public:
    int pieces = 48;        ///< pieces per burst
    float life = 1.8f;      ///< s a piece lives
    float size = 22;        ///< reference pixels of a piece's long side
    std::vector<Vec4> colors{{1, 0.82f, 0.18f, 1}, {0.2f, 0.8f, 0.35f, 1}, {0.25f, 0.6f, 1, 1},
                             {0.95f, 0.3f, 0.3f, 1}, {1, 1, 1, 1}};

    /// Throws a new burst (the pieces of the last one go).
    void Burst();
    /// A burst is in the air.
    bool playing() const { return age_ < life && !pieces_.empty(); }

    void OnEnable() override { Burst(); }
    void OnFrame() override;

private:
    struct Piece {
        Ref<SceneObject> object; // checked: a piece destroyed by anything else is skipped
        Vec2 at, velocity;
        float spin;
    };
    float Random();
    std::vector<Piece> pieces_;
    float age_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

} // namespace eng::ui
