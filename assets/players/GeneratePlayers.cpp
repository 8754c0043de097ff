// Writes the outfield players' animation resource: the rig (the keeper's bone
// layout, so one look fits both), and
//   "Kicker": the footballer at the ball, standing at it ("stand") and striking it
//             ("strike": a step, plant, swing, follow-through), each state started
//             and timed by his component;
//   "WallPlayer": the wall's stance, hands crossed in front, knees a little bent, and
//             its jump at the kick ("wall_jump", back to the stance at its end);
//   "ShopPlayer": a relaxed stance, his weight shifting and a slow breath, for the
//             menu's models.
// The figure faces -z, so its left side is +x; a positive X turn swings a limb forwards.
//
// Usage: fk_gen_players OUTPUT.json
#include "assets/rig/BodyRig.h"
#include "engine/animation/AnimationSet.h"
#include <cstdio>

using namespace eng;
using namespace eng::anim;
using fkassets::RotX;
using fkassets::RotY;
using fkassets::RotZ;

namespace {

std::vector<RigBone> Rig() { return fkassets::BodyRig(false); }

struct Pose {
    Vec3 hips{0, 0.93f, 0};
    Quat hipsRot{1, 0, 0, 0};
    Quat spine{1, 0, 0, 0}, chest{1, 0, 0, 0}, head{1, 0, 0, 0};
    Quat armL = RotZ(10), armR = RotZ(-10);
    Quat foreL = RotX(15), foreR = RotX(15);
    Quat thighL = RotX(5), thighR = RotX(5);
    Quat shinL = RotX(-8), shinR = RotX(-8);
    Quat footL{1, 0, 0, 0}, footR{1, 0, 0, 0};
};

std::shared_ptr<Clip> MakeClip(std::string name, float length, bool loop, const std::vector<std::pair<float, Pose>>& keys) {
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    auto& hips = c->Track("hips");
    for (auto& [t, p] : keys) {
        hips.positions.push_back({t * length, p.hips});
        hips.rotations.push_back({t * length, p.hipsRot});
    }
    auto rot = [&](const char* bone, Quat Pose::*m) {
        auto& tr = c->Track(bone);
        for (auto& [t, p] : keys) tr.rotations.push_back({t * length, p.*m});
    };
    rot("spine", &Pose::spine);
    rot("chest", &Pose::chest);
    rot("head", &Pose::head);
    rot("upperarm_l", &Pose::armL);
    rot("upperarm_r", &Pose::armR);
    rot("forearm_l", &Pose::foreL);
    rot("forearm_r", &Pose::foreR);
    rot("thigh_l", &Pose::thighL);
    rot("thigh_r", &Pose::thighR);
    rot("shin_l", &Pose::shinL);
    rot("shin_r", &Pose::shinR);
    rot("foot_l", &Pose::footL);
    rot("foot_r", &Pose::footR);
    return c;
}

// The footballer's stance at the ball: his kicking (right) foot a short stride behind it
// and to its left, the left foot a little further back, weight forward, eyes on the ball.
Pose Ready() {
    Pose p;
    p.hips = {0.32f, 0.925f, 0.02f};
    p.spine = RotX(8);
    p.chest = RotX(4);
    p.head = RotX(14);
    p.thighL = RotX(-8);
    p.shinL = RotX(-10);
    p.footL = RotX(18);
    p.thighR = RotX(30);
    p.shinR = RotX(-16);
    p.footR = RotX(-22);
    p.armL = RotZ(16) * RotX(4);
    p.armR = RotZ(-14) * RotX(-4);
    return p;
}

// Held still: he fills a good part of the screen, and a still figure costs nothing to
// draw again while the rest of the picture waits for the kick.
std::shared_ptr<Clip> Stand() {
    const Pose a = Ready();
    return MakeClip("stand", 2.4f, true, {{0, a}, {1, a}});
}

// The strike, timed from the moment the finger goes down: one short step onto the left
// foot, planted beside the ball, while the right leg draws back; the swing through the
// ball (the instep meets it at kStrikeContact); the follow-through with the kicking leg
// high, arms out for balance; then the right foot comes down ahead and he settles.
// The footballer's component fits this clip to the swipe (it runs faster when the ball
// leaves sooner), so only its shape and its contact time matter here.
constexpr float kStrikeLength = 1.0f, kStrikeContact = 0.3f;

std::shared_ptr<Clip> Strike() {
    const Pose ready = Ready();
    Pose step = ready; // pushing off the right foot, the left swinging forward
    step.hips = {0.28f, 0.91f, -0.05f};
    step.hipsRot = RotY(6);
    step.spine = RotX(6);
    step.thighL = RotX(30);
    step.shinL = RotX(-30);
    step.footL = RotX(10);
    step.thighR = RotX(-18);
    step.shinR = RotX(-40);
    step.footR = RotX(-20);
    step.armL = RotZ(35) * RotX(-15);
    step.armR = RotZ(-25) * RotX(20);
    Pose plant = ready; // left foot down beside the ball, right leg cocked behind
    plant.hips = {0.24f, 0.91f, -0.1f};
    plant.hipsRot = RotY(12); // the right hip drawn back
    plant.spine = RotX(-2);
    plant.chest = RotY(6);
    plant.head = RotX(18);
    plant.thighL = RotX(14);
    plant.shinL = RotX(-30);
    plant.footL = RotX(16);
    plant.thighR = RotZ(-8) * RotX(-42);
    plant.shinR = RotX(-88);
    plant.footR = RotX(-35);
    plant.armL = RotZ(62) * RotX(-15);
    plant.armR = RotZ(-42) * RotX(28);
    Pose contact = plant; // the leg swung through, instep to the ball, toes pointed down
    contact.hips = {0.22f, 0.9f, -0.14f};
    contact.hipsRot = RotY(-2);
    contact.spine = RotZ(8) * RotX(6); // leaning away from the kicking leg
    contact.chest = RotY(2);
    contact.head = RotX(22);
    contact.thighL = RotX(16); // the standing leg bent, its foot flat beside the ball
    contact.shinL = RotX(-40);
    contact.footL = RotX(24);
    contact.thighR = RotZ(-14) * RotX(40); // reaching out to the ball on his right
    contact.shinR = RotX(-16);
    contact.footR = RotX(-50);
    contact.armL = RotZ(72) * RotX(-8);
    contact.armR = RotZ(-38) * RotX(-22);
    Pose through = contact; // the kicking leg high and across, weight over the left foot
    through.hips = {0.17f, 0.9f, -0.28f};
    through.hipsRot = RotY(-14) * RotZ(3); // the right hip comes through
    through.spine = RotZ(4) * RotX(-6);
    through.chest = RotY(-6);
    through.head = RotX(10);
    through.thighL = RotX(-8);
    through.shinL = RotX(-6);
    through.thighR = RotZ(14) * RotX(74); // across the body
    through.shinR = RotX(-14);
    through.footR = RotX(-25);
    through.armL = RotZ(55) * RotX(-30);
    through.armR = RotZ(-30) * RotX(30);
    Pose land = through; // the right foot comes down ahead
    land.hips = {0.12f, 0.89f, -0.42f};
    land.hipsRot = RotY(-8);
    land.spine = RotX(4);
    land.chest = {1, 0, 0, 0};
    land.thighL = RotX(-22);
    land.shinL = RotX(-25);
    land.footL = RotX(5);
    land.thighR = RotX(22);
    land.shinR = RotX(-12);
    land.footR = {1, 0, 0, 0};
    land.armL = RotZ(32) * RotX(-10);
    land.armR = RotZ(-24) * RotX(10);
    Pose settle = land; // watching the ball go
    settle.hips = {0.1f, 0.92f, -0.48f};
    settle.hipsRot = RotY(-3);
    settle.spine = RotX(0);
    settle.head = RotX(-6);
    settle.thighL = RotX(-8);
    settle.shinL = RotX(-10);
    settle.thighR = RotX(8);
    settle.shinR = RotX(-8);
    settle.armL = RotZ(14);
    settle.armR = RotZ(-12);
    const float L = kStrikeLength;
    return MakeClip("strike", L, false,
                    {{0, ready}, {0.11f / L, step}, {0.22f / L, plant}, {kStrikeContact / L, contact},
                     {0.44f / L, through}, {0.66f / L, land}, {1, settle}});
}

// The wall's stance: feet together, knees soft, hands crossed low in front.
Pose WallReady() {
    Pose p;
    p.hips = {0, 0.92f, 0};
    p.spine = RotX(4);
    p.armL = RotZ(-12) * RotX(28);
    p.armR = RotZ(12) * RotX(28);
    p.foreL = RotZ(-38) * RotX(35);
    p.foreR = RotZ(38) * RotX(35);
    p.thighL = RotZ(-2) * RotX(8);
    p.thighR = RotZ(2) * RotX(8);
    p.shinL = p.shinR = RotX(-14);
    return p;
}

std::shared_ptr<Clip> WallStand() {
    const Pose p = WallReady();
    // Held still, like the footballer's stance: six still figures cost nothing to draw again.
    return MakeClip("wall_stand", 3, true, {{0, p}, {1, p}});
}

// The wall's jump as the ball comes: down into the knees, up off both feet (hands still
// guarding, the head turned a little away), highest at kWallJumpPeak, down again and
// back into the stance.  Only the bones rise: the figure's own object (its collider)
// stays where the wall put it.
constexpr float kWallJumpLength = 0.95f, kWallJumpPeak = 0.4f, kWallJumpHeight = 0.26f;

std::shared_ptr<Clip> WallJump() {
    const Pose ready = WallReady();
    Pose crouch = ready;
    crouch.hips.y = 0.8f;
    crouch.spine = RotX(14);
    crouch.thighL = RotZ(-2) * RotX(45);
    crouch.thighR = RotZ(2) * RotX(45);
    crouch.shinL = crouch.shinR = RotX(-70);
    crouch.footL = crouch.footR = RotX(20);
    Pose up = ready; // legs stretched, toes pointed, chin tucked
    up.hips.y = ready.hips.y + kWallJumpHeight;
    up.spine = RotX(-2);
    up.head = RotX(18) * RotY(12);
    up.thighL = RotZ(-3) * RotX(6);
    up.thighR = RotZ(3) * RotX(6);
    up.shinL = up.shinR = RotX(-10);
    up.footL = up.footR = RotX(-30);
    up.armL = RotZ(-8) * RotX(34);
    up.armR = RotZ(8) * RotX(34);
    Pose top = up;
    top.hips.y = ready.hips.y + kWallJumpHeight * 1.1f;
    top.thighL = RotZ(-3) * RotX(16);
    top.thighR = RotZ(3) * RotX(16);
    top.shinL = top.shinR = RotX(-24);
    Pose land = crouch; // the knees take the landing
    land.hips.y = 0.84f;
    land.spine = RotX(10);
    land.head = RotY(6);
    const float L = kWallJumpLength;
    return MakeClip("wall_jump", L, false,
                    {{0, ready}, {0.12f / L, crouch}, {0.24f / L, up}, {kWallJumpPeak / L, top},
                     {0.56f / L, up}, {0.7f / L, land}, {1, ready}});
}

// The shop's model at rest in player select: his weight shifting from foot to foot, a
// breath, the head looking round, the arms loose, over a slow loop.
std::shared_ptr<Clip> ShopStand() {
    Pose a;
    a.hips = {0.015f, 0.925f, 0};
    a.hipsRot = RotZ(-2) * RotY(3);
    a.spine = RotZ(1.5f);
    a.armL = RotZ(10) * RotX(4);
    a.armR = RotZ(-9) * RotX(-3);
    a.foreL = RotX(12);
    a.foreR = RotX(18);
    a.thighL = RotZ(2) * RotX(2);
    a.thighR = RotZ(-1) * RotX(8);
    a.shinL = RotX(-3);
    a.shinR = RotX(-14);
    a.head = RotY(8) * RotX(-2);
    Pose b = a; // breath in, looking the other way
    b.hips = {0, 0.93f, 0};
    b.hipsRot = RotY(0);
    b.spine = RotX(-1);
    b.chest = RotX(-3);
    b.armL = RotZ(13) * RotX(-2);
    b.armR = RotZ(-13) * RotX(2);
    b.head = RotY(-10) * RotX(2);
    b.thighR = RotX(5);
    b.shinR = RotX(-8);
    Pose c = a; // weight onto the other foot
    c.hips = {-0.015f, 0.925f, 0};
    c.hipsRot = RotZ(2) * RotY(-3);
    c.spine = RotZ(-1.5f);
    c.thighL = RotZ(1) * RotX(8);
    c.thighR = RotZ(-2) * RotX(2);
    c.shinL = RotX(-14);
    c.shinR = RotX(-3);
    c.armL = RotZ(9) * RotX(-3);
    c.armR = RotZ(-10) * RotX(4);
    c.foreL = RotX(18);
    c.foreR = RotX(12);
    c.head = RotY(-4) * RotX(4);
    Pose d = c;
    d.chest = RotX(-2);
    d.head = RotY(12) * RotX(-1);
    return MakeClip("shop_stand", 6.4f, true, {{0, a}, {0.25f, b}, {0.5f, c}, {0.75f, d}, {1, a}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    AnimationSet set;
    set.rig = Rig();
    for (auto& c : {Stand(), Strike(), WallStand(), WallJump(), ShopStand()}) set.clips[c->name] = c;

    // The footballer's component chooses the state and its time itself (it fits the
    // strike to the swipe), so the controller has no transitions.
    auto kicker = std::make_shared<Controller>();
    kicker->name = "Kicker";
    kicker->AddState("stand", Motion::FromClip(set.clips["stand"]));
    kicker->AddState("strike", Motion::FromClip(set.clips["strike"]));
    kicker->defaultState = 0;

    auto wall = std::make_shared<Controller>();
    wall->name = "WallPlayer";
    wall->AddState("wall_stand", Motion::FromClip(set.clips["wall_stand"]));
    // Started by the wall player's component at the kick; back to the stance at its end.
    wall->AddState("wall_jump", Motion::FromClip(set.clips["wall_jump"]));
    auto& landed = wall->AddTransition("wall_jump", "wall_stand");
    landed.hasExitTime = true;
    landed.exitTime = 1;
    wall->defaultState = 0;

    auto shop = std::make_shared<Controller>();
    shop->name = "ShopPlayer";
    shop->AddState("shop_stand", Motion::FromClip(set.clips["shop_stand"]));
    shop->defaultState = 0;

    for (auto& c : {kicker, wall, shop}) {
        std::string err;
        if (!c->Finalize(&err)) {
            std::fprintf(stderr, "fk_gen_players: %s\n", err.c_str());
            return 1;
        }
        set.controllers[c->name] = c;
    }
    std::string err;
    if (!SaveAnimationSet(set, argv[1], &err)) {
        std::fprintf(stderr, "fk_gen_players: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
