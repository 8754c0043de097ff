#pragma once
// A crowd in the stands, drawn in one draw: each member a card of a few seated
// spectators standing upright on the steps and facing the pitch, its picture one of the
// sheet's (the material's main texture, pictures in rows), its shirts in its own colour.
// The cards move in the vertex stage from the crowd's clock: an idle bob and sway, a wave
// running round the bowl, and everyone jumping for a while after Cheer().
//
// The clock runs only while some camera of the world moves or a cheer lasts: a view at
// rest shows the crowd holding still, so a frame at rest stays as it was and is not drawn
// again for the crowd's sake.  It follows game time (slow motion slows it, a pause stops it).
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include <cstdint>
#include <vector>

namespace eng {

/// One card of the crowd: two attribute vectors of four floats each.
struct CrowdMember {
    Vec3 position{0}; ///< the middle of the card's foot, in the world (metres)
    float yaw = 0;    ///< radians about +y: the card faces (sin yaw, 0, cos yaw)
    Vec3 shirt{1};    ///< the colour of its shirts
    float seed = 0;   ///< 0..1: its phase in the idle motion and its picture in the sheet
};
static_assert(sizeof(CrowdMember) == 8 * sizeof(float), "two vec4 attributes per card");

class CrowdRenderer : public Renderer {
public:
    // ---- the look (metres) ----
    Vec2 cardSize{2.0f, 1.5f};  ///< width along the row, height above the step
    int pictures = 8;           ///< pictures in the sheet, one a row, the first from the bottom
    int standingPictures = 2;   ///< of them the last ones: arms up (in the wave, cheering)
    // ---- the motion (metres, seconds, radians) ----
    float bobHeight = 0.05f;    ///< idle: each card rises and sinks by this
    float bobRate = 0.6f;       ///< idle bobs per second
    float sway = 0.06f;         ///< idle: the cards' tops lean aside by this
    Vec3 centre{0, 0, -30};     ///< the middle of the bowl: the wave runs round it
    float waveSpeed = 0.8f;     ///< the wave's angular speed round the bowl
    float wavePeriod = 16;      ///< a new wave sets off every this many seconds of the clock
    float waveWidth = 0.25f;    ///< half width of the wave (angle)
    float waveHeight = 0.45f;   ///< how far the spectators in it rise
    float jumpHeight = 0.5f;    ///< cheering: the height of each jump
    float jumpRate = 1.6f;      ///< jumps per second
    float cheerSeconds = 4;     ///< how long a cheer lasts (it fades over its course)

    /// The cards.  After changing them call Changed(): it orders them round the bowl (by
    /// their angle about `centre`; within a wedge the nearest the middle first) and the back
    /// end uploads them again.
    std::vector<CrowdMember> members;
    void Changed();
    /// Wedges of the bowl, each of consecutive cards (in the order Changed() left them) with
    /// a box round them in any pose: a draw takes only the run of wedges in view.  Going
    /// round, the last wedge is followed by the first again (the back end keeps the cards
    /// twice over, so a run across that seam is one run too).
    struct Wedge {
        uint32_t first = 0, count = 0;
        Vec3 lo{0}, hi{0};
    };
    const std::vector<Wedge>& wedges() const { return wedges_; }
    static constexpr int kWedges = 48;
    uint64_t version() const { return version_; }
    /// A box round every card in any pose (the world), worked out by Changed().
    const Vec3& boundsMin() const { return boundsMin_; }
    const Vec3& boundsMax() const { return boundsMax_; }

    /// Everyone jumps, from now for `cheerSeconds` (a goal).  Any time; a cheer restarts it.
    void Cheer();
    bool cheering() const { return cheerAge_ >= 0 && cheerAge_ < cheerSeconds; }
    /// Seconds of the clock: the idle motion and the wave are worked out from it.
    float clock() const { return clock_; }
    /// Seconds since the cheer began (-1: none running).
    float cheerAge() const { return cheering() ? cheerAge_ : -1.f; }
    /// The wave's angle round the bowl now, and whether one is running.
    float waveAngle() const;
    bool waveRunning() const;

    /// Advances the clock by this frame's game time while a camera moved since the last
    /// frame or a cheer lasts (after the frame's cameras have moved).
    void OnAfterFrame() override;
    /// The same step with the facts given (tests).
    void Advance(float dt, bool viewMoved);

private:
    std::vector<Wedge> wedges_;
    uint64_t version_ = 1;
    Vec3 boundsMin_{0}, boundsMax_{0};
    float clock_ = 0, cheerAge_ = -1;
    uint64_t viewHash_ = 0;
};

} // namespace eng
