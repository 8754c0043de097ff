/*
 * Builds an animation controller from parameters, states and transitions, and resolves blend trees
 * into weighted clips. The Add functions append entries and clear finalized_; Finalize then checks
 * the whole graph and turns parameter names into indexes. Motion::Leaves reads its params through
 * those indexes, so the values must be in the same order as the controller's parameters. Length
 * relies on Leaves for blends.
 */
#include "engine/animation/Controller.h"
#include <algorithm>
#include <fmt/format.h>

namespace eng::anim {

// The 32-bit product wraps, and the cast can make the result negative, so compare hashes for
// equality and don't test their sign. Reading the bytes as unsigned keeps those above 127 from
// being sign-extended before the xor.
int StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // 0 means "no state" in StateInfo; keep real names away from it.
    if (h == 0) h = 1;
    return static_cast<int>(h);
}

std::shared_ptr<Motion> Motion::FromClip(std::shared_ptr<const Clip> c) {
    auto m = std::make_shared<Motion>();
    m->clip = std::move(c);
    return m;
}

std::shared_ptr<Motion> Motion::Blend(std::string parameter, std::vector<Child> children) {
    auto m = std::make_shared<Motion>();
    m->parameter = std::move(parameter);
    // Leaves walks neighbouring pairs and needs ascending thresholds. Children put straight into
    // the public vector skip this sort and must already be in order.
    std::stable_sort(children.begin(), children.end(),
                     [](const Child& a, const Child& b) { return a.threshold < b.threshold; });
    m->children = std::move(children);
    return m;
}

// Splits weight down the tree, so the leaves of a resolved blend add up to the weight passed in.
// The same clip can be appended more than once when several branches use it.
void Motion::Leaves(const std::vector<float>& params, float weight, std::vector<WeightedClip>& out) const {
    if (weight <= 0) return;
    if (clip) {
        out.push_back({clip.get(), weight});
        return;
    }
    if (children.empty()) return;
    // An unresolved index, or a params vector that is too short, reads as 0.
    const float v = (parameterIndex >= 0 && parameterIndex < static_cast<int>(params.size()))
                        ? params[parameterIndex] : 0.0f;
    if (v <= children.front().threshold || children.size() == 1) {
        children.front().motion->Leaves(params, weight, out);
        return;
    }
    if (v >= children.back().threshold) {
        children.back().motion->Leaves(params, weight, out);
        return;
    }
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        const Child& a = children[i];
        const Child& b = children[i + 1];
        // With thresholds 0, 1, 3 and v = 2, s is 0.5 and the last two children get half the
        // weight each. At a shared threshold the lower pair matches first: for 0, 1, 1, 2 and v =
        // 1 the first of the two equal children takes everything, and just above 1 the second
        // takes over.
        if (v >= a.threshold && v <= b.threshold) {
            const float span = b.threshold - a.threshold;
            const float s = span > 0 ? (v - a.threshold) / span : 1.0f;
            a.motion->Leaves(params, weight * (1 - s), out);
            b.motion->Leaves(params, weight * s, out);
            return;
        }
    }
}

float Motion::Length(const std::vector<float>& params) const {
    if (clip) return clip->length;
    // The buffer is reused between calls on a thread to save allocations. That works because
    // Leaves never calls back into Length.
    thread_local std::vector<WeightedClip> leaves;
    leaves.clear();
    Leaves(params, 1, leaves);
    float len = 0, w = 0;
    // Clips of 1 s at weight 0.25 and 2 s at 0.75 give 1.75 s. State speed is not applied here.
    for (auto& l : leaves) { len += l.clip->length * l.weight; w += l.weight; }
    return w > 0 ? len / w : 0.0f;
}

// The child with the lowest threshold decides for the whole blend, whatever the parameter values
// are.
bool Motion::Loops() const {
    if (clip) return clip->loop;
    return !children.empty() && children.front().motion->Loops();
}

// The returned index is also the slot that Leaves reads from params.
int Controller::AddFloat(std::string n, float def) {
    Parameter p; p.name = std::move(n); p.type = ParamType::Float; p.defaultFloat = def;
    parameters.push_back(std::move(p));
    finalized_ = false;
    return static_cast<int>(parameters.size()) - 1;
}
int Controller::AddInt(std::string n, int def) {
    Parameter p; p.name = std::move(n); p.type = ParamType::Int; p.defaultInt = def;
    parameters.push_back(std::move(p));
    finalized_ = false;
    return static_cast<int>(parameters.size()) - 1;
}
int Controller::AddBool(std::string n, bool def) {
    Parameter p; p.name = std::move(n); p.type = ParamType::Bool; p.defaultBool = def;
    parameters.push_back(std::move(p));
    finalized_ = false;
    return static_cast<int>(parameters.size()) - 1;
}

int Controller::AddState(std::string n, std::shared_ptr<Motion> motion, float speed) {
    State s;
    s.name = std::move(n);
    s.hash = StringToHash(s.name);
    s.motion = std::move(motion);
    s.speed = speed;
    states.push_back(std::move(s));
    finalized_ = false;
    return static_cast<int>(states.size()) - 1;
}

// Add the target state first: an unknown name is stored as -1 and rejected later by Finalize. Fill
// in the returned transition before adding another, because growing the vector can invalidate the
// reference.
Transition& Controller::AddTransition(std::string_view from, std::string_view to) {
    Transition t;
    t.from = from.empty() ? -1 : FindState(from);
    t.to = FindState(to);
    transitions.push_back(std::move(t));
    finalized_ = false;
    return transitions.back();
}

int Controller::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}
// Hash 0 finds no state made by AddState, since StringToHash does not return 0.
int Controller::FindStateByHash(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}
int Controller::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Resolves a blend depth first; a set clip wins over children. The index is written into the
// Motion itself, so controllers that share a blend need its parameter at the same position.
bool Controller::ResolveMotion(Motion& m, std::string* error) {
    if (m.clip) {
        if (m.clip->length <= 0) {
            if (error) *error = fmt::format("clip '{}' has no length", m.clip->name);
            return false;
        }
        return true;
    }
    if (m.children.empty()) {
        if (error) *error = "blend without children";
        return false;
    }
    m.parameterIndex = FindParameter(m.parameter);
    if (m.parameterIndex < 0 || parameters[m.parameterIndex].type != ParamType::Float) {
        if (error) *error = fmt::format("blend parameter '{}' is not a float parameter", m.parameter);
        return false;
    }
    for (auto& c : m.children)
        if (!c.motion || !ResolveMotion(*c.motion, error)) {
            if (error && error->empty()) *error = "blend child without motion";
            return false;
        }
    return true;
}

// Stops at the first problem and leaves finalized_ false, though earlier entries may already be
// resolved. Editing the public vectors directly does not clear the flag, so call this again
// afterwards.
bool Controller::Finalize(std::string* error) {
    finalized_ = false;
    if (states.empty()) {
        if (error) *error = fmt::format("controller '{}' has no states", name);
        return false;
    }
    if (defaultState < 0 || defaultState >= static_cast<int>(states.size())) {
        if (error) *error = fmt::format("controller '{}': default state out of range", name);
        return false;
    }
    for (auto& s : states) {
        // Hashing again covers states renamed or added without AddState.
        s.hash = StringToHash(s.name);
        if (!s.motion || !ResolveMotion(*s.motion, error)) {
            // The new message is complete before it is assigned, so it can quote the old contents
            // of the same string.
            if (error) *error = fmt::format("controller '{}', state '{}': {}", name, s.name,
                                            error->empty() ? "no motion" : *error);
            return false;
        }
        // A state's length is its motion length divided by speed, so a held pose uses frozen, not
        // speed 0.
        if (s.speed <= 0) {
            if (error) *error = fmt::format("controller '{}', state '{}': speed must be positive", name, s.name);
            return false;
        }
    }
    const int n = static_cast<int>(states.size());
    for (auto& t : transitions) {
        if (t.from < -1 || t.from >= n || t.to < 0 || t.to >= n) {
            if (error) *error = fmt::format("controller '{}': transition names a missing state", name);
            return false;
        }
        for (auto& c : t.conditions) {
            c.parameterIndex = FindParameter(c.parameter);
            if (c.parameterIndex < 0) {
                if (error) *error = fmt::format("controller '{}': condition on missing parameter '{}'", name, c.parameter);
                return false;
            }
        }
    }
    finalized_ = true;
    return true;
}

} // namespace eng::anim
