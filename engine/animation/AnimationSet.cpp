/*
 * Converts an animation set to and from one JSON file, and applies a loaded set to a figure.
 * Saving flattens shared pointers and state indices into names; loading turns those names back
 * into links, so it reads clips before the controllers whose motions refer to them. Helpers throw
 * on malformed input and LoadAnimationSet turns any such exception into an empty result with a
 * reason, so a half-read set never reaches a caller. BuildRig creates the bone objects under a
 * figure, and ApplyLimbs passes the set's hand chains to a skeleton.
 */
#include "engine/animation/AnimationSet.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace eng::anim {

using nlohmann::json;

// An unknown name gives null, so callers must test the result before using it.
std::shared_ptr<const Controller> AnimationSet::controller(const std::string& name) const {
    auto it = controllers.find(name);
    return it == controllers.end() ? nullptr : it->second;
}

namespace {

// These spellings are part of the file format: changing one makes files already saved fail to
// load.
const char* ModeName(ConditionMode m) {
    switch (m) {
    case ConditionMode::Greater: return "Greater";
    case ConditionMode::Less: return "Less";
    case ConditionMode::Equals: return "Equals";
    case ConditionMode::NotEqual: return "NotEqual";
    case ConditionMode::If: return "If";
    case ConditionMode::IfNot: return "IfNot";
    }
    // Reached only by a value outside the enumerators listed above.
    return "Equals";
}
// Inverts ModeName by trying each mode, so the spellings live in one place. A new mode must be
// added to this list as well as to the switch, or it will save but not load.
std::optional<ConditionMode> ModeFromName(const std::string& s) {
    for (auto m : {ConditionMode::Greater, ConditionMode::Less, ConditionMode::Equals,
                   ConditionMode::NotEqual, ConditionMode::If, ConditionMode::IfNot})
        if (s == ModeName(m)) return m;
    return std::nullopt;
}
// LoadAnimationSet compares against these same three strings to choose how to read a parameter's
// default.
const char* TypeName(ParamType t) {
    return t == ParamType::Float ? "float" : t == ParamType::Int ? "int" : "bool";
}

json V3(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
// The scalar part w goes first, matching the argument order of the Quat constructor used in ToQ4;
// both sides must change together.
json Q4(const Quat& q) { return json::array({q.w, q.x, q.y, q.z}); }
Vec3 ToV3(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }
// Normalises because decimal text or a hand-edited file may leave the length slightly off one. A
// missing or non-numeric element throws.
Quat ToQ4(const json& j) {
    return glm::normalize(Quat(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()));
}

// Writes a motion tree recursively. A clip is stored by name only, as its keys are saved once
// under "clips"; a node without a clip is written as a blend over its parameter.
json MotionJson(const Motion& m) {
    if (m.clip) return json{{"clip", m.clip->name}};
    json children = json::array();
    for (auto& c : m.children) children.push_back({{"threshold", c.threshold}, {"motion", MotionJson(*c.motion)}});
    return json{{"blend", m.parameter}, {"children", children}};
}

// Rebuilds what MotionJson wrote; the presence of "clip" decides between leaf and blend. Leaves
// share the clip object held in set.clips, which must therefore be filled first.
std::shared_ptr<Motion> MotionFrom(const json& j, const AnimationSet& set) {
    if (j.contains("clip")) {
        const std::string name = j.at("clip").get<std::string>();
        auto it = set.clips.find(name);
        if (it == set.clips.end()) throw std::runtime_error(fmt::format("missing clip '{}'", name));
        return Motion::FromClip(it->second);
    }
    std::vector<Motion::Child> children;
    for (auto& c : j.at("children"))
        children.push_back({c.at("threshold").get<float>(), MotionFrom(c.at("motion"), set)});
    return Motion::Blend(j.at("blend").get<std::string>(), std::move(children));
}

} // namespace

bool SaveAnimationSet(const AnimationSet& set, const std::string& file, std::string* error) {
    json root;
    json rig = json::array();
    for (auto& b : set.rig)
        rig.push_back({{"name", b.name}, {"parent", b.parent}, {"position", V3(b.position)}, {"rotation", Q4(b.rotation)}});
    root["rig"] = rig;
    json limbs = json::object();
    for (auto& [k, v] : set.limbs) limbs[k] = json::array({v[0], v[1], v[2]});
    root["limbs"] = limbs;
    json clips = json::array();
    for (auto& [name, c] : set.clips) {
        json tracks = json::array();
        for (auto& t : c->tracks) {
            // Keys are bare arrays to keep the file small: a rotation is five numbers (time, w, x,
            // y, z) and a position four (time, x, y, z). The loader reads them by index, so the
            // order is fixed.
            json rot = json::array(), pos = json::array();
            for (auto& k : t.rotations) rot.push_back({k.time, k.value.w, k.value.x, k.value.y, k.value.z});
            for (auto& k : t.positions) pos.push_back({k.time, k.value.x, k.value.y, k.value.z});
            tracks.push_back({{"bone", t.bone}, {"rotations", rot}, {"positions", pos}});
        }
        clips.push_back({{"name", c->name}, {"length", c->length}, {"loop", c->loop}, {"tracks", tracks}});
    }
    root["clips"] = clips;
    json ctrls = json::array();
    for (auto& [name, c] : set.controllers) {
        json params = json::array(), states = json::array(), trans = json::array();
        for (auto& p : c->parameters) {
            // The default keeps its own JSON type; the explicit json wrappers give the branches of
            // the conditional a common type.
            json d = p.type == ParamType::Float ? json(p.defaultFloat)
                     : p.type == ParamType::Int ? json(p.defaultInt) : json(p.defaultBool);
            params.push_back({{"name", p.name}, {"type", TypeName(p.type)}, {"default", d}});
        }
        for (auto& s : c->states)
            states.push_back({{"name", s.name}, {"motion", MotionJson(*s.motion)}, {"speed", s.speed},
                              {"frozen", s.frozen}, {"cycleOffset", s.cycleOffset}});
        for (auto& t : c->transitions) {
            json conds = json::array();
            for (auto& k : t.conditions)
                conds.push_back({{"parameter", k.parameter}, {"mode", ModeName(k.mode)}, {"threshold", k.threshold}});
            // State indices become names, so names must be unique within a controller for links to
            // survive a reload. A negative source index is written as an empty string, which the
            // loader accepts as "no source state".
            trans.push_back({{"from", t.from < 0 ? std::string() : c->states[t.from].name},
                             {"to", c->states[t.to].name}, {"conditions", conds},
                             {"hasExitTime", t.hasExitTime}, {"exitTime", t.exitTime}, {"duration", t.duration}});
        }
        ctrls.push_back({{"name", c->name}, {"parameters", params}, {"states", states}, {"transitions", trans},
                         {"defaultState", c->states[c->defaultState].name}});
    }
    root["controllers"] = ctrls;
    // Opening truncates an existing file, so it happens only once the whole tree has been built.
    std::ofstream out(file);
    if (!out) {
        if (error) *error = fmt::format("cannot write '{}'", file);
        return false;
    }
    out << root.dump();
    return static_cast<bool>(out);
}

// On failure the result is empty and `error`, if given, names the file and the reason.
std::optional<AnimationSet> LoadAnimationSet(const std::string& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = fmt::format("cannot open '{}'", file);
        return std::nullopt;
    }
    AnimationSet set;
    // Parse errors, missing keys, wrong value types and the explicit throws below all end in the
    // one handler at the bottom.
    try {
        // Read whole, then parsed: the parser reading the stream itself takes it a character
        // at a time (the keeper's clips are half a megabyte).
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const json root = json::parse(text);
        // File order is kept, and BuildRig depends on it: a parent bone has to come before its
        // children.
        for (auto& b : root.at("rig"))
            set.rig.push_back({b.at("name").get<std::string>(), b.at("parent").get<std::string>(),
                               ToV3(b.at("position")), ToQ4(b.at("rotation"))});
        for (auto& [k, v] : root.at("limbs").items())
            set.limbs[k] = {v.at(0).get<std::string>(), v.at(1).get<std::string>(), v.at(2).get<std::string>()};
        for (auto& cj : root.at("clips")) {
            auto c = std::make_shared<Clip>();
            c->name = cj.at("name").get<std::string>();
            c->length = cj.at("length").get<float>();
            c->loop = cj.at("loop").get<bool>();
            for (auto& tj : cj.at("tracks")) {
                BoneTrack t;
                t.bone = tj.at("bone").get<std::string>();
                for (auto& k : tj.at("rotations"))
                    t.rotations.push_back({k.at(0).get<float>(), glm::normalize(Quat(k.at(1).get<float>(), k.at(2).get<float>(),
                                                                                     k.at(3).get<float>(), k.at(4).get<float>()))});
                for (auto& k : tj.at("positions"))
                    t.positions.push_back({k.at(0).get<float>(), Vec3(k.at(1).get<float>(), k.at(2).get<float>(), k.at(3).get<float>())});
                c->tracks.push_back(std::move(t));
            }
            // Baked once all tracks are in and before the clip is shared through the set. If two
            // clips have the same name, the later one replaces the earlier.
            c->Bake();
            set.clips[c->name] = c;
        }
        for (auto& cj : root.at("controllers")) {
            auto c = std::make_shared<Controller>();
            c->name = cj.at("name").get<std::string>();
            for (auto& p : cj.at("parameters")) {
                const std::string type = p.at("type").get<std::string>();
                const std::string pname = p.at("name").get<std::string>();
                if (type == "float") c->AddFloat(pname, p.at("default").get<float>());
                else if (type == "int") c->AddInt(pname, p.at("default").get<int>());
                else if (type == "bool") c->AddBool(pname, p.at("default").get<bool>());
                else throw std::runtime_error(fmt::format("parameter '{}' has unknown type '{}'", pname, type));
            }
            for (auto& s : cj.at("states")) {
                // Speed, frozen and cycleOffset may be absent from the file and then take the
                // defaults given here; name and motion are required.
                int i = c->AddState(s.at("name").get<std::string>(), MotionFrom(s.at("motion"), set),
                                    s.value("speed", 1.0f));
                c->states[i].frozen = s.value("frozen", false);
                c->states[i].cycleOffset = s.value("cycleOffset", 0.0f);
            }
            for (auto& t : cj.at("transitions")) {
                const std::string from = t.at("from").get<std::string>();
                const std::string to = t.at("to").get<std::string>();
                // Both ends are checked before the transition is added. With only a state "Idle",
                // "" to "Idle" passes, while "Run" to "Idle" throws because "Run" is not found.
                if ((!from.empty() && c->FindState(from) < 0) || c->FindState(to) < 0)
                    throw std::runtime_error(fmt::format("transition '{}' -> '{}' names a missing state", from, to));
                Transition& tr = c->AddTransition(from, to);
                for (auto& k : t.at("conditions")) {
                    auto mode = ModeFromName(k.at("mode").get<std::string>());
                    if (!mode) throw std::runtime_error("unknown condition mode");
                    tr.conditions.push_back({k.at("parameter").get<std::string>(), *mode, k.at("threshold").get<float>()});
                }
                tr.hasExitTime = t.value("hasExitTime", false);
                tr.exitTime = t.value("exitTime", 1.0f);
                tr.duration = t.value("duration", 0.0f);
            }
            // Can be resolved only after the states have been added, since it looks the name up
            // among them.
            c->defaultState = c->FindState(cj.at("defaultState").get<std::string>());
            std::string why;
            // Comes last, when parameters, states, transitions and default state are all in place.
            // One controller that fails here rejects the whole set.
            if (!c->Finalize(&why)) throw std::runtime_error(why);
            set.controllers[c->name] = c;
        }
    } catch (const std::exception& e) {
        if (error) *error = fmt::format("'{}': {}", file, e.what());
        return std::nullopt;
    }
    return set;
}

// A non-empty FREEKICK_RESOURCES overrides the built-in directory; unset and empty are treated
// alike. With it set to "/data", "Keeper/keeper" reads "/data/Keeper/keeper.json".
std::optional<AnimationSet> LoadAnimationResource(const std::string& resourcePath, std::string* error) {
    const char* env = std::getenv("FREEKICK_RESOURCES");
    std::string dir = env && *env ? env : FK_RESOURCE_DIR;
    return LoadAnimationSet(dir + "/" + resourcePath + ".json", error);
}

// Creates one object per bone in a single pass, finding parents among those already made. A bone
// with no parent name, or whose parent has not been made yet, hangs directly from the figure.
void BuildRig(World& world, SceneObject& figure, const AnimationSet& set) {
    std::map<std::string, SceneObject*> made;
    for (auto& b : set.rig) {
        SceneObject* parent = &figure;
        if (!b.parent.empty()) {
            auto it = made.find(b.parent);
            if (it != made.end()) parent = it->second;
        }
        SceneObject* o = world.CreateObject(b.name, parent);
        // Position and rotation are local, so they are relative to the parent chosen above.
        o->transform().SetLocalPosition(b.position);
        o->transform().SetLocalRotation(b.rotation);
        made[b.name] = o;
    }
}

// Only the keys "LeftHand" and "RightHand" have an effect; other limbs in the set are skipped. The
// three bone names are passed on in file order.
void ApplyLimbs(Skeleton& skeleton, const AnimationSet& set) {
    for (auto& [goal, names] : set.limbs) {
        if (goal == "LeftHand") skeleton.SetLimb(IKGoal::LeftHand, names[0], names[1], names[2]);
        else if (goal == "RightHand") skeleton.SetLimb(IKGoal::RightHand, names[0], names[1], names[2]);
    }
}

} // namespace eng::anim
