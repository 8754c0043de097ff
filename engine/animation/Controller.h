#pragma once
// An animator controller: parameters, states on layer 0 and the transitions
// between them.  A state plays a motion: one clip, or a blend of motions by a
// float parameter (blends nest, so a dive can be blended by direction, then
// height, then distance).  Controllers are immutable once finalised and can be
// shared by any number of animators.
#include "engine/animation/Clip.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::anim {

enum class ParamType { Float, Int, Bool };

struct Parameter {
    std::string name;
    ParamType type = ParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// One clip with a weight, the leaves a motion resolves to.
struct WeightedClip { const Clip* clip; float weight; };

/// A clip, or a 1D blend of child motions by a float parameter.
struct Motion {
    std::shared_ptr<const Clip> clip;  ///< leaf motion when set
    std::string parameter;             ///< blend parameter of a blend node
    struct Child { float threshold = 0; std::shared_ptr<Motion> motion; };
    std::vector<Child> children;       ///< blend children, ordered by threshold
    int parameterIndex = -1;           ///< resolved by Controller::Finalize

    static std::shared_ptr<Motion> FromClip(std::shared_ptr<const Clip> c);
    static std::shared_ptr<Motion> Blend(std::string parameter, std::vector<Child> children);

    /// Appends the leaf clips with their weights (scaled by `weight`) for the given
    /// parameter values (indexed like the controller's parameters).
    void Leaves(const std::vector<float>& params, float weight, std::vector<WeightedClip>& out) const;
    /// Weighted length in seconds for the given parameter values.
    float Length(const std::vector<float>& params) const;
    bool Loops() const;
};

struct State {
    std::string name;
    int hash = 0;                   ///< StringToHash(name)
    std::shared_ptr<Motion> motion;
    float speed = 1;                ///< playback rate; the state's length is motion length / speed
    bool frozen = false;            ///< time does not advance (a held pose used for measuring)
    float cycleOffset = 0;          ///< normalised time at which the state starts when entered
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::Equals;
    float threshold = 0;
    int parameterIndex = -1;        ///< resolved by Finalize
};

struct Transition {
    int from = -1;                  ///< state index, -1 for any state
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;       ///< also waits for the source state's normalised time
    float exitTime = 1;             ///< normalised time of the source state
    float duration = 0;             ///< cross-fade, seconds (0: switch at once)
};

class Controller {
public:
    std::string name;
    std::vector<Parameter> parameters;
    std::vector<State> states;       ///< layer 0
    std::vector<Transition> transitions;
    int defaultState = 0;

    int AddFloat(std::string name, float def = 0);
    int AddInt(std::string name, int def = 0);
    int AddBool(std::string name, bool def = false);
    int AddState(std::string name, std::shared_ptr<Motion> motion, float speed = 1);
    /// Adds a transition between named states ("" as `from` for any state).
    Transition& AddTransition(std::string_view from, std::string_view to);

    int FindState(std::string_view name) const;
    int FindStateByHash(int hash) const;
    int FindParameter(std::string_view name) const;
    /// Resolves names and hashes; false with a reason when a state, parameter or motion is
    /// missing.  Must succeed before the controller is given to an animator.
    bool Finalize(std::string* error = nullptr);
    bool finalized() const { return finalized_; }

private:
    bool ResolveMotion(Motion& m, std::string* error);
    bool finalized_ = false;
};

/// The short name hash of a state or parameter name (32-bit FNV-1a).
int StringToHash(std::string_view name);

} // namespace eng::anim
