// Writes the keeper's animation resource: its rig, its clips (idle, side steps,
// the sideways dive in eight variants blended by direction, distance and
// height, the centre dive with its catch and the getting up) and the controllers of the 14
// levels for the keeper and for its measuring clone.  The dive plays faster
// at higher levels, which shortens the dive window the keeper times its dive by.
//
// Usage: fk_gen_keeper OUTPUT.json
#include "assets/rig/BodyRig.h"
#include "engine/animation/AnimationSet.h"
#include <cstdio>
#include <fmt/format.h>

using namespace eng;
using namespace eng::anim;
using fkassets::RotX;
using fkassets::RotZ;

namespace {

std::vector<RigBone> Rig() { return fkassets::BodyRig(true); }

// One keyed pose of the bones a clip animates.
struct Pose {
    Vec3 hips{0, 0.9f, 0};
    Quat hipsRot{1, 0, 0, 0};
    Quat chest{1, 0, 0, 0};
    Quat armL = RotZ(25), armR = RotZ(-25);
    Quat foreL = RotX(30), foreR = RotX(30);
    Quat thighL = RotX(15), thighR = RotX(15);
    Quat shinL = RotX(-30), shinR = RotX(-30);
};

std::shared_ptr<Clip> MakeClip(std::string name, float length, bool loop,
                               const std::vector<std::pair<float, Pose>>& keys) {
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    auto rot = [&](const char* bone, Quat Pose::*m) {
        auto& t = c->Track(bone);
        for (auto& [time, p] : keys) t.rotations.push_back({time * length, p.*m});
    };
    auto& hips = c->Track("hips");
    for (auto& [time, p] : keys) {
        hips.positions.push_back({time * length, p.hips});
        hips.rotations.push_back({time * length, p.hipsRot});
    }
    rot("chest", &Pose::chest);
    rot("upperarm_l", &Pose::armL);
    rot("upperarm_r", &Pose::armR);
    rot("forearm_l", &Pose::foreL);
    rot("forearm_r", &Pose::foreR);
    rot("thigh_l", &Pose::thighL);
    rot("thigh_r", &Pose::thighR);
    rot("shin_l", &Pose::shinL);
    rot("shin_r", &Pose::shinR);
    return c;
}

std::shared_ptr<Clip> Idle() {
    Pose a, b;
    b.chest = RotX(3);
    b.hips.y = 0.89f;
    return MakeClip("idle", 2, true, {{0, a}, {0.5f, b}, {1, a}});
}

// A side step; `s` +1 steps towards +x (the keeper's left), -1 towards -x.
std::shared_ptr<Clip> Step(const char* name, float s) {
    Pose a, b;
    a.thighL = RotZ(s * 18) * RotX(15);
    a.thighR = RotZ(s * 6) * RotX(15);
    b.thighL = RotZ(-s * 6) * RotX(15);
    b.thighR = RotZ(-s * 18) * RotX(15);
    a.hipsRot = RotZ(-s * 3);
    b.hipsRot = RotZ(s * 1);
    return MakeClip(name, 0.6f, true, {{0, a}, {0.5f, b}, {1, a}});
}

// A sideways dive.  `s` +1 dives towards +x; `high` and `far` pick the variant.
std::shared_ptr<Clip> Dive(float s, bool high, bool far) {
    const float x = far ? 1.15f : 0.3f;
    const float y = high ? 1.2f : 0.35f;
    const float roll = far ? (high ? 55.0f : 85.0f) : (high ? 20.0f : 45.0f);
    // Arms over the head; stretched out along the grass (not into it) in the far low dive.
    const float arm = high ? 168.0f : (far ? 165.0f : 140.0f);
    Pose start;
    Pose load;
    load.hips = {s * x * 0.15f, 0.78f, 0};
    load.hipsRot = RotZ(-s * roll * 0.1f);
    load.thighL = load.thighR = RotX(40);
    load.shinL = load.shinR = RotX(-70);
    Pose flight;
    flight.hips = {s * x * 0.8f, 0.78f + (y - 0.78f) * 0.8f + (high ? 0.08f : 0.0f), 0};
    flight.hipsRot = RotZ(-s * roll * 0.85f);
    flight.armL = RotZ(arm * 0.9f);
    flight.armR = RotZ(-arm * 0.9f);
    flight.foreL = flight.foreR = RotX(10);
    flight.thighL = flight.thighR = RotX(10);
    flight.shinL = flight.shinR = RotX(-15);
    Pose end = flight;
    end.hips = {s * x, y, 0};
    end.hipsRot = RotZ(-s * roll);
    end.armL = RotZ(arm);
    end.armR = RotZ(-arm);
    end.foreL = end.foreR = RotX(0);
    const std::string name = fmt::format("dive_{}_{}_{}", s > 0 ? "L" : "R", high ? "high" : "low", far ? "far" : "near");
    return MakeClip(name, 1, false, {{0, start}, {0.2f, load}, {0.65f, flight}, {1, end}});
}

std::shared_ptr<Clip> Centre(bool high) {
    Pose start, load, end;
    load.hips.y = 0.8f;
    load.thighL = load.thighR = RotX(35);
    load.shinL = load.shinR = RotX(-60);
    if (high) {
        end.hips.y = 1.15f;
        end.armL = RotZ(165);
        end.armR = RotZ(-165);
        end.foreL = end.foreR = RotX(0);
        end.thighL = end.thighR = RotX(5);
        end.shinL = end.shinR = RotX(-10);
    } else {
        // Down into a wide crouch, legs and arms spread to close the space at the feet.
        end.hips.y = 0.45f;
        end.armL = RotX(30) * RotZ(45);
        end.armR = RotX(30) * RotZ(-45);
        end.foreL = end.foreR = RotX(10);
        end.thighL = RotZ(40) * RotX(50);
        end.thighR = RotZ(-40) * RotX(50);
        end.shinL = RotZ(-10) * RotX(-60);
        end.shinR = RotZ(10) * RotX(-60);
    }
    Pose mid = end;
    mid.hips.y = (load.hips.y + end.hips.y) / 2;
    return MakeClip(high ? "centre_high" : "centre_low", 1, false, {{0, start}, {0.25f, load}, {0.6f, mid}, {1, end}});
}

// The catch for a ball at the keeper's chest: knees bent, leaning into the ball, both
// arms forward and the forearms up so the gloves meet before the chest, holding it.
std::shared_ptr<Clip> Catch() {
    Pose start, load, end;
    load.hips.y = 0.82f;
    load.thighL = load.thighR = RotX(30);
    load.shinL = load.shinR = RotX(-55);
    end.hips.y = 0.86f;
    end.chest = RotX(-12);
    end.armL = RotX(32) * RotZ(-8);
    end.armR = RotX(32) * RotZ(8);
    end.foreL = end.foreR = RotX(62);
    end.thighL = end.thighR = RotX(22);
    end.shinL = end.shinR = RotX(-40);
    Pose mid = end;
    mid.hips.y = 0.84f;
    return MakeClip("catch", 1, false, {{0, start}, {0.25f, load}, {0.6f, mid}, {1, end}});
}

std::shared_ptr<Clip> GetUp() {
    Pose down, knee, up;
    down.hips.y = 0.35f;
    down.thighL = down.thighR = RotX(80);
    down.shinL = down.shinR = RotX(-120);
    knee.hips.y = 0.6f;
    knee.thighL = knee.thighR = RotX(60);
    knee.shinL = knee.shinR = RotX(-90);
    return MakeClip("get_up", 1, false, {{0, down}, {0.5f, knee}, {1, up}});
}

std::shared_ptr<Motion> Leaf(AnimationSet& set, const std::string& name) { return Motion::FromClip(set.clips.at(name)); }

std::shared_ptr<Motion> SaveMotion(AnimationSet& set) {
    auto side = [&](const char* s) {
        auto low = Motion::Blend("distance", {{0, Leaf(set, fmt::format("dive_{}_low_near", s))},
                                              {1, Leaf(set, fmt::format("dive_{}_low_far", s))}});
        auto high = Motion::Blend("distance", {{0, Leaf(set, fmt::format("dive_{}_high_near", s))},
                                               {1, Leaf(set, fmt::format("dive_{}_high_far", s))}});
        return Motion::Blend("height", {{0, low}, {1, high}});
    };
    // "direction" 0 is far to the keeper's right (-x), 1 far to its left (+x).
    return Motion::Blend("direction", {{0, side("R")}, {1, side("L")}});
}

void AddParameters(Controller& c) {
    c.AddFloat("direction", 0.5f);
    c.AddFloat("distance", 0);
    c.AddFloat("height", 0);
    c.AddInt("move", 0);
}

// Dive playback rate per level: the computer levels dive faster as they rise; the human
// level 13 dives like a middle level.
float DiveSpeed(int level) { return level >= 13 ? 1.2f : 0.8f + 0.05f * static_cast<float>(level); }

std::shared_ptr<Controller> KeeperController(AnimationSet& set, int level) {
    auto c = std::make_shared<Controller>();
    c->name = fmt::format("GK_Level{}", level);
    AddParameters(*c);
    c->AddState("idle", Leaf(set, "idle"));
    c->AddState("move left", Leaf(set, "step_left"));
    c->AddState("move right", Leaf(set, "step_right"));
    c->AddState("save", SaveMotion(set), DiveSpeed(level));
    // Straight at the keeper: down into a crouch, the catch at the chest, or up with the arms.
    c->AddState("save center",
                Motion::Blend("height", {{0, Leaf(set, "centre_low")}, {0.5f, Leaf(set, "catch")}, {1, Leaf(set, "centre_high")}}),
                DiveSpeed(level));
    c->AddState("save end", Leaf(set, "get_up"));
    auto& l = c->AddTransition("idle", "move left");
    l.conditions = {{"move", ConditionMode::Equals, -1}};
    l.duration = 0.1f;
    auto& r = c->AddTransition("idle", "move right");
    r.conditions = {{"move", ConditionMode::Equals, 1}};
    r.duration = 0.1f;
    auto& lb = c->AddTransition("move left", "idle");
    lb.conditions = {{"move", ConditionMode::NotEqual, -1}};
    lb.duration = 0.1f;
    auto& rb = c->AddTransition("move right", "idle");
    rb.conditions = {{"move", ConditionMode::NotEqual, 1}};
    rb.duration = 0.1f;
    auto& se = c->AddTransition("save", "save end");
    se.hasExitTime = true;
    se.duration = 0.55f; // from lying stretched out into the getting up: unhurried
    auto& ce = c->AddTransition("save center", "idle");
    ce.hasExitTime = true;
    ce.duration = 0.25f;
    auto& up = c->AddTransition("save end", "idle");
    up.hasExitTime = true;
    up.duration = 0.2f;
    c->defaultState = 0;
    return c;
}

// The clone holds the end pose of the dive for the current blend parameters: its state's
// length is the dive's length and its hands show the reach at the end of the dive.
std::shared_ptr<Controller> CloneController(AnimationSet& set, int level) {
    auto c = std::make_shared<Controller>();
    c->name = fmt::format("GKClone_Level{}", level);
    AddParameters(*c);
    int s = c->AddState("save", SaveMotion(set), DiveSpeed(level));
    c->states[s].frozen = true;
    c->states[s].cycleOffset = 1;
    c->defaultState = s;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    AnimationSet set;
    set.rig = Rig();
    set.limbs["LeftHand"] = {"upperarm_l", "forearm_l", "hand_l"};
    set.limbs["RightHand"] = {"upperarm_r", "forearm_r", "hand_r"};
    std::vector<std::shared_ptr<Clip>> clips = {Idle(), Step("step_left", 1), Step("step_right", -1),
                                                Centre(false), Centre(true), Catch(), GetUp()};
    for (float s : {1.0f, -1.0f})
        for (bool high : {false, true})
            for (bool far : {false, true}) clips.push_back(Dive(s, high, far));
    for (auto& c : clips) set.clips[c->name] = c;
    for (int level = 0; level < 14; ++level) {
        auto k = KeeperController(set, level);
        auto c = CloneController(set, level);
        std::string err;
        if (!k->Finalize(&err) || !c->Finalize(&err)) {
            std::fprintf(stderr, "fk_gen_keeper: %s\n", err.c_str());
            return 1;
        }
        set.controllers[k->name] = k;
        set.controllers[c->name] = c;
    }
    std::string err;
    if (!SaveAnimationSet(set, argv[1], &err)) {
        std::fprintf(stderr, "fk_gen_keeper: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
