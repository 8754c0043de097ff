#pragma once
// Tweens: values and transform properties moved over time, configured by option
// keys, with callbacks by name.
//
//   eng::Tween::ValueTo(obj, eng::TweenArgs()
//       ("from", 0.5f)("to", 1.0f)("time", 0.5f)("easetype", "easeInCubic")
//       ("onupdate", "onUpdateColor")("oncomplete", "complete1"));
//   eng::Tween::PropertyTo(cam, eng::TweenArgs()("position", end)("time", 2.0f)
//       ("easetype", eng::EaseType::Linear)("oncomplete", "cameraFinishMoving"));
//
// Option keys (every one optional unless said):
//   "time"        seconds of one play (default 1)
//   "delay"       seconds before the first play (default 0)
//   "easetype"    EaseType or its name ("linear", "easeInCubic", "easeOutCubic",
//                 "easeInOutQuad", ...; default linear)
//   "looptype"    LoopType or "none" | "loop" | "restart" | "pingPong" (default none)
//   "loops"       number of plays (default 1; with "loop"/"pingPong" and no "loops": forever)
//   "ignoretimescale"  true: runs on real time; otherwise game time (stops at time scale 0)
//   "name"        a name for StopByName
//   "onstart", "onupdate", "oncomplete"  a callback name (string) resolved on the callback
//                 object, or a std::function<void()> (update callbacks by function get no value)
//   "onstarttarget", "onupdatetarget", "oncompletetarget"  SceneObject* that receives the
//                 named callback (default: the tween's own object)
// Value tweens (ValueTo): "from", "to" as float, Vec3 or Vec4 (colours); "onupdate" gets
//   the current value.
// Property tweens (PropertyTo), one or more of:
//   "position", "localPosition", "localScale" (Vec3 target), "rotation", "localRotation"
//   (Vec3 Euler degrees target), "path" (std::vector<Vec3>: the position moves along a
//   Catmull-Rom curve through the points, from the first to the last), "islocal" (bool:
//   "path" and "position" in the parent's space).  Start values are read when the
//   tween starts playing (after its delay).
//
// A tween belongs to its object and ends with it.  Named callbacks are bound by the
// component that receives them (Tween::Bind); a destroyed component is never called.
// Callbacks run on the main thread inside the frame's tween phase.
#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class Component;
class SceneObject;
class World;

enum class EaseType {
    Linear,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInSine, EaseOutSine, EaseInOutSine,
};
enum class LoopType { None, Restart, PingPong };

/// Eased fraction for t in [0, 1].
float Ease(EaseType type, float t);
/// "linear", "easeInCubic", ... (case-insensitive); empty for an unknown name.
std::optional<EaseType> EaseFromName(std::string_view name);

using TweenValue = std::variant<float, int, bool, std::string, Vec3, Vec4, std::vector<Vec3>,
                                EaseType, LoopType, SceneObject*, std::function<void()>>;

/// Option keys and their values.
class TweenArgs {
public:
    TweenArgs& operator()(std::string key, TweenValue v) { values_[std::move(key)] = std::move(v); return *this; }
    TweenArgs& operator()(std::string key, const char* s) { return (*this)(std::move(key), TweenValue(std::string(s))); }
    TweenArgs& operator()(std::string key, double d) { return (*this)(std::move(key), TweenValue(float(d))); }
    TweenArgs& operator()(std::string key, bool b) { return (*this)(std::move(key), TweenValue(b)); }
    TweenArgs& operator()(std::string key, int i) { return (*this)(std::move(key), TweenValue(i)); }
    TweenArgs& operator()(std::string key, SceneObject* o) { return (*this)(std::move(key), TweenValue(o)); }
    bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
    const TweenValue* Find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, TweenValue, std::less<>>& values() const { return values_; }
private:
    std::map<std::string, TweenValue, std::less<>> values_;
};

using TweenId = uint64_t; ///< 0 = none; ids are never reused

struct Tween {
    /// Starts a value tween on `target`.  Returns its id.
    static TweenId ValueTo(SceneObject* target, const TweenArgs& args);
    /// Starts a property tween of `target`'s transform.
    static TweenId PropertyTo(SceneObject* target, const TweenArgs& args);
    /// Stops a tween where it is (no completion callback).  Unknown or finished ids: nothing.
    static void Stop(TweenId id);
    /// Stops every tween of `target`.
    static void Stop(SceneObject* target);
    static void StopByName(SceneObject* target, std::string_view name);
    /// Plays a running tween again from its start (its delay is not waited again).
    static void Restart(TweenId id);
    static bool IsRunning(TweenId id);
    /// Running tweens of `target` (all objects when null).
    static int Count(SceneObject* target = nullptr);

    // ---- callbacks by name, received by `owner`'s object ----
    static void Bind(Component* owner, std::string name, std::function<void()> fn);
    static void Bind(Component* owner, std::string name, std::function<void(float)> fn);
    static void Bind(Component* owner, std::string name, std::function<void(const Vec3&)> fn);
    static void Bind(Component* owner, std::string name, std::function<void(const Vec4&)> fn);
};

/// The frame system that advances tweens.  Installed on a world by Ensure (the first
/// tween started calls it).
class TweenSystem final : public FrameSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    static TweenSystem& Ensure(World& world);
    static TweenSystem* Find();

    int order() const override { return 0; }
    void Tweens(float dt) override;
    void BeforeSceneChange() override;
    void Shutdown() override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
