// Writes the outfield players' animation resource: the rig (the keeper's bone
// layout, so one look fits both), and
//   "Kicker": the footballer at the ball, standing behind it ("stand", a small
//             sway) and striking it ("strike": plant, swing, follow through) when
//             the integer "kick" is 1; back to the stance when it returns to 0;
//   "WallPlayer": the wall's stance, hands crossed in front, knees a little bent;
//   "ShopPlayer": a relaxed stance with a slow breath, for the menu's models.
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

// Behind the ball, weight on the left foot, right foot back, looking at the goal.
Pose Ready() {
    Pose p;
    p.hips = {0, 0.9f, 0};
    p.spine = RotX(6);
    p.thighL = RotX(12);
    p.shinL = RotX(-18);
    p.thighR = RotX(-14);
    p.shinR = RotX(-22);
    p.armL = RotZ(14) * RotX(5);
    p.armR = RotZ(-14) * RotX(-5);
    return p;
}

// Held still: he fills a good part of the screen, and a still figure costs nothing to
// draw again while the rest of the picture waits for the kick.
std::shared_ptr<Clip> Stand() {
    const Pose a = Ready();
    return MakeClip("stand", 2.4f, true, {{0, a}, {1, a}});
}

// Plant the left foot beside the ball, swing the right leg back and through, arms out for
// balance, follow through and hold.
std::shared_ptr<Clip> Strike() {
    Pose plant = Ready();
    plant.hips = {0.02f, 0.86f, -0.25f};
    plant.hipsRot = RotY(-12);
    plant.spine = RotX(-4);
    plant.thighL = RotX(25);
    plant.shinL = RotX(-25);
    plant.thighR = RotX(-55);
    plant.shinR = RotX(-95);
    plant.armL = RotZ(60) * RotX(-10);
    plant.armR = RotZ(-45) * RotX(25);
    Pose contact = plant;
    contact.hips = {0.02f, 0.88f, -0.45f};
    contact.hipsRot = RotY(-5);
    contact.spine = RotX(4);
    contact.thighL = RotX(8);
    contact.shinL = RotX(-12);
    contact.thighR = RotX(35);
    contact.shinR = RotX(-25);
    contact.footR = RotX(-35);
    contact.armL = RotZ(70);
    contact.armR = RotZ(-40) * RotX(-20);
    Pose through = contact;
    through.hips = {0.02f, 0.92f, -0.6f};
    through.hipsRot = RotY(8);
    through.thighR = RotX(75);
    through.shinR = RotX(-10);
    through.footR = RotX(-20);
    through.spine = RotX(-8);
    through.armL = RotZ(50) * RotX(-25);
    through.armR = RotZ(-30) * RotX(20);
    Pose settle = through;
    settle.hips = {0.02f, 0.9f, -0.75f};
    settle.thighR = RotX(20);
    settle.shinR = RotX(-20);
    settle.footR = Quat(1, 0, 0, 0);
    settle.spine = RotX(4);
    settle.armL = RotZ(25);
    settle.armR = RotZ(-20);
    return MakeClip("strike", 0.9f, false,
                    {{0, Ready()}, {0.25f, plant}, {0.45f, contact}, {0.65f, through}, {1, settle}});
}

// The wall's stance: feet together, knees soft, hands crossed low in front.
std::shared_ptr<Clip> WallStand() {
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
    // Held still, like the footballer's stance: six still figures cost nothing to draw again.
    return MakeClip("wall_stand", 3, true, {{0, p}, {1, p}});
}

std::shared_ptr<Clip> ShopStand() {
    Pose a, b;
    a.armL = b.armL = RotZ(12);
    a.armR = b.armR = RotZ(-12);
    b.hips.y = 0.925f;
    b.chest = RotX(-2);
    b.head = RotY(-6);
    return MakeClip("shop_stand", 3.2f, true, {{0, a}, {0.5f, b}, {1, a}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    AnimationSet set;
    set.rig = Rig();
    for (auto& c : {Stand(), Strike(), WallStand(), ShopStand()}) set.clips[c->name] = c;

    auto kicker = std::make_shared<Controller>();
    kicker->name = "Kicker";
    kicker->AddInt("kick", 0);
    kicker->AddState("stand", Motion::FromClip(set.clips["stand"]));
    kicker->AddState("strike", Motion::FromClip(set.clips["strike"]));
    auto& go = kicker->AddTransition("stand", "strike");
    go.conditions = {{"kick", ConditionMode::Equals, 1}};
    go.duration = 0.08f;
    auto& back = kicker->AddTransition("strike", "stand");
    back.conditions = {{"kick", ConditionMode::Equals, 0}};
    back.duration = 0.35f;
    kicker->defaultState = 0;

    auto wall = std::make_shared<Controller>();
    wall->name = "WallPlayer";
    wall->AddState("wall_stand", Motion::FromClip(set.clips["wall_stand"]));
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
