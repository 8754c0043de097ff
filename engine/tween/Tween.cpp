// Tweens: option parsing, easing, Catmull-Rom paths, the per-frame advance and
// callbacks by name.
#include "engine/tween/Tween.h"
#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng {

// ---------------------------------------------------------------------------
// Easing
// ---------------------------------------------------------------------------

float Ease(EaseType type, float t) {
    // The clamp comes first, so every curve below sees only 0..1 and a t past the end rests on the
    // end value.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float kPi = 3.14159265358979f;
    switch (type) {
    case EaseType::Linear: return t;
    case EaseType::EaseInQuad: return t * t;
    case EaseType::EaseOutQuad: return 1 - (1 - t) * (1 - t);
    // The second half mirrors the first and both meet at 0.5: t = 0.25 gives 2 * 0.0625 = 0.125,
    // and t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875.
    case EaseType::EaseInOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case EaseType::EaseInCubic: return t * t * t;
    case EaseType::EaseOutCubic: { const float u = 1 - t; return 1 - u * u * u; }
    // The same mirrored halves with cubes: t = 0.25 gives 4 / 64 = 0.0625, and t = 0.75 gives u =
    // 0.5 and 1 - 0.125 / 2 = 0.9375.
    case EaseType::EaseInOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        const float u = -2 * t + 2;
        return 1 - u * u * u / 2;
    }
    case EaseType::EaseInSine: return 1 - std::cos(t * kPi / 2);
    case EaseType::EaseOutSine: return std::sin(t * kPi / 2);
    case EaseType::EaseInOutSine: return -(std::cos(kPi * t) - 1) / 2;
    }
    return t;
}

// Lowercases the input and compares it whole against the table, so a table key containing a
// capital letter could never match.
std::optional<EaseType> EaseFromName(std::string_view name) {
    std::string n;
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, EaseType> kNames[] = {
        {"linear", EaseType::Linear},
        {"easeinquad", EaseType::EaseInQuad}, {"easeoutquad", EaseType::EaseOutQuad},
        {"easeinoutquad", EaseType::EaseInOutQuad},
        {"easeincubic", EaseType::EaseInCubic}, {"easeoutcubic", EaseType::EaseOutCubic},
        {"easeinoutcubic", EaseType::EaseInOutCubic},
        {"easeinsine", EaseType::EaseInSine}, {"easeoutsine", EaseType::EaseOutSine},
        {"easeinoutsine", EaseType::EaseInOutSine},
    };
    for (auto& [k, v] : kNames) if (n == k) return v;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

struct TweenSystem::Impl {
    using Fn0 = std::function<void()>;
    using FnF = std::function<void(float)>;
    using FnV3 = std::function<void(const Vec3&)>;
    using FnV4 = std::function<void(const Vec4&)>;
    // One named receiver. Call matches on object and name together, so several components of one
    // object may bind the same name and each is called.
    struct Binding {
        Handle owner;   // the component that receives it
        Handle object;  // its object (the name is looked up there)
        std::string name;
        std::variant<Fn0, FnF, FnV3, FnV4> fn;
    };
    // Holds either a name or a function. When set is false, Call returns at once, without logging
    // a missing receiver.
    struct Callback {
        std::string name;
        Fn0 fn;
        Ref<SceneObject> target; // receiver of a named callback (default: the tween's object)
        bool set = false;
    };
    enum class ValueKind { Float, Vec3, Vec4 };
    // One tween. Items live by value in a vector that moves them as it grows, so callers keep the
    // id and never a pointer or reference across a callback.
    struct Item {
        TweenId id = 0;
        Ref<SceneObject> target;
        std::string name;
        bool isValue = false;
        ValueKind kind = ValueKind::Float;
        // A float sits in x and a Vec3 in xyz with the rest 0, so a single Vec4 interpolation
        // serves all the value types.
        Vec4 from{0}, to{0};
        // Property targets (value tweens leave them unset).
        std::optional<Vec3> position, localPosition, localScale, rotation, localRotation;
        std::vector<Vec3> path;
        bool isLocal = false;
        // Captured once by Start. Apply interpolates from these and not from the current
        // transform, so errors do not build up from frame to frame.
        Vec3 startPos{0}, startScale{1};
        Quat startRot{1, 0, 0, 0};
        float time = 1, delay = 0;
        EaseType ease = EaseType::Linear;
        LoopType loop = LoopType::None;
        int loops = 1; // plays; -1 = forever
        bool ignoreTimeScale = false;
        Callback onStart, onUpdate, onComplete;
        // Negative while the delay is still running: a delay of 2 starts at -2 and the first play
        // begins once this reaches 0.
        float elapsed = 0;
        int played = 0;
        bool started = false;
        bool forward = true;
        // Stopping only sets this flag. Removal waits for the end of Tweens, because erasing
        // inside a callback would shift the indices the pass is using.
        bool dead = false;
    };
    std::vector<Item> items;
    std::vector<Binding> bindings;
    TweenId nextId = 1;

    // Dead items count as absent. The pointer holds only until a tween is added or the list is
    // compacted.
    Item* FindItem(TweenId id) {
        for (auto& t : items) if (t.id == id && !t.dead) return &t;
        return nullptr;
    }
    void Call(const Callback& cb, const Ref<SceneObject>& tweenTarget, const Item* value, float e);
    void Start(Item& t);
    void Apply(Item& t, float eased);
};

namespace {

// Accepts an int as well, since ("time", 2) is stored as an int. A value of some other type counts
// as missing and gives the default.
float GetFloat(const TweenArgs& a, std::string_view key, float def) {
    const TweenValue* v = a.Find(key);
    if (!v) return def;
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return float(*i);
    return def;
}

bool GetBool(const TweenArgs& a, std::string_view key, bool def) {
    const TweenValue* v = a.Find(key);
    if (!v) return def;
    if (auto* b = std::get_if<bool>(v)) return *b;
    return def;
}

std::optional<Vec3> GetVec3(const TweenArgs& a, std::string_view key) {
    const TweenValue* v = a.Find(key);
    if (!v) return std::nullopt;
    if (auto* p = std::get_if<Vec3>(v)) return *p;
    return std::nullopt;
}

std::string Lower(std::string_view s) {
    std::string n;
    for (char c : s) n += char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// A missing key, an empty name or an empty std::function all leave set false.
TweenSystem::Impl::Callback GetCallback(const TweenArgs& a, std::string_view key) {
    TweenSystem::Impl::Callback cb;
    if (const TweenValue* v = a.Find(key)) {
        if (auto* s = std::get_if<std::string>(v)) { cb.name = *s; cb.set = !s->empty(); }
        else if (auto* f = std::get_if<std::function<void()>>(v)) { cb.fn = *f; cb.set = bool(*f); }
    }
    // The receiver's key is derived from the callback's: "onstart" looks for "onstarttarget".
    const std::string targetKey = std::string(key) + "target";
    if (const TweenValue* v = a.Find(targetKey))
        if (auto* o = std::get_if<SceneObject*>(v)) cb.target = *o;
    return cb;
}

// Reads the options shared by ValueTo and PropertyTo. Negative times and delays become 0, and an
// unknown ease name is logged and leaves the ease linear.
void ReadCommon(TweenSystem::Impl::Item& t, const TweenArgs& a) {
    t.time = std::max(GetFloat(a, "time", 1.0f), 0.0f);
    t.delay = std::max(GetFloat(a, "delay", 0.0f), 0.0f);
    if (const TweenValue* v = a.Find("easetype")) {
        if (auto* e = std::get_if<EaseType>(v)) t.ease = *e;
        else if (auto* s = std::get_if<std::string>(v)) {
            if (auto e2 = EaseFromName(*s)) t.ease = *e2;
            else Logf("Tween: unknown easetype '{}', using linear", *s);
        }
    }
    if (const TweenValue* v = a.Find("looptype")) {
        if (auto* l = std::get_if<LoopType>(v)) t.loop = *l;
        else if (auto* s = std::get_if<std::string>(v)) {
            const std::string n = Lower(*s);
            t.loop = (n == "loop" || n == "restart") ? LoopType::Restart
                   : n == "pingpong"                 ? LoopType::PingPong
                                                     : LoopType::None;
        }
    }
    // The default depends on the loop type, so looptype has to be read before this point; an
    // explicit "loops" then overrides it.
    t.loops = t.loop == LoopType::None ? 1 : -1;
    if (a.Has("loops")) {
        // The fraction is dropped and anything at or below 0 means forever: 2.7 gives 2 plays, 0
        // gives -1. With loop type None and 3 loops, the tween replays from its start three times.
        const int n = int(GetFloat(a, "loops", 1));
        t.loops = n <= 0 ? -1 : n;
    }
    t.ignoreTimeScale = GetBool(a, "ignoretimescale", false);
    if (const TweenValue* v = a.Find("name"))
        if (auto* s = std::get_if<std::string>(v)) t.name = *s;
    t.onStart = GetCallback(a, "onstart");
    t.onUpdate = GetCallback(a, "onupdate");
    t.onComplete = GetCallback(a, "oncomplete");
    t.elapsed = -t.delay;
}

// Catmull-Rom through the points, ends extended by mirroring their neighbours.
Vec3 PathPoint(const std::vector<Vec3>& pts, float t) {
    if (pts.empty()) return Vec3(0);
    if (pts.size() == 1) return pts[0];
    std::vector<Vec3> v;
    v.reserve(pts.size() + 2);
    // Each section needs a point on either side, so a phantom point is added at both ends. For
    // points 0 and 10 the list becomes -10, 0, 10, 20, which makes a two-point path a straight
    // line.
    v.push_back(pts[0] - (pts[1] - pts[0]));
    v.insert(v.end(), pts.begin(), pts.end());
    const size_t n = pts.size();
    v.push_back(pts[n - 1] + (pts[n - 1] - pts[n - 2]));
    const int sections = int(n) - 1;
    // Four points make three sections: t = 0.5 gives 1.5, so section 1 with u = 0.5. At t = 1 the
    // product is 3; the cap keeps section 2 with u = 1, which lands on the last point and keeps
    // cur + 3 inside v.
    const int cur = std::min(int(std::floor(t * float(sections))), sections - 1);
    const float u = t * float(sections) - float(cur);
    const Vec3 a = v[size_t(cur)], b = v[size_t(cur) + 1], c = v[size_t(cur) + 2], d = v[size_t(cur) + 3];
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) +
                   (-a + c) * u + 2.0f * b);
}

// Creates the system when the world has none, so this is for starting and binding. Stop, Restart
// and the queries use Find, which creates nothing.
TweenSystem::Impl& ImplOf(World& w) { return TweenSystem::Ensure(w).impl(); }

} // namespace

// ---------------------------------------------------------------------------
// Advancing
// ---------------------------------------------------------------------------

void TweenSystem::Impl::Call(const Callback& cb, const Ref<SceneObject>& tweenTarget, const Item* value, float e) {
    if (!cb.set) return;
    // A function callback needs no receiver and no binding, so it runs even when the target is
    // gone.
    if (cb.fn) { cb.fn(); return; }
    SceneObject* receiver = cb.target ? cb.target.get() : tweenTarget.get();
    if (!receiver) return;
    const Handle obj = receiver->handle();
    // Collect first: a callback may bind or start tweens.
    std::vector<Binding> hits;
    for (auto& b : bindings)
        if (b.object == obj && b.name == cb.name && IsAlive(b.owner)) hits.push_back(b);
    if (hits.empty()) {
        Logf("Tween: no receiver for '{}' on '{}'", cb.name, receiver->name());
        return;
    }
    // Without a value item, as for onStart and onComplete, a binding that takes an argument
    // receives zeros.
    Vec4 cur(0);
    if (value) cur = value->from + (value->to - value->from) * e;
    for (auto& b : hits) {
        // Checked again because an earlier hit in this loop may have destroyed the owner of a
        // later one.
        if (!IsAlive(b.owner)) continue;
        // The bound signature picks how much of cur is passed: nothing, x, xyz or all four.
        std::visit([&](auto& fn) {
            using F = std::decay_t<decltype(fn)>;
            if constexpr (std::is_same_v<F, Fn0>) fn();
            else if constexpr (std::is_same_v<F, FnF>) fn(cur.x);
            else if constexpr (std::is_same_v<F, FnV3>) fn(Vec3(cur));
            else fn(cur);
        }, b.fn);
    }
}

// Takes the starting pose when the delay has run out, so movement made during the delay is
// respected. Must run before the first Apply.
void TweenSystem::Impl::Start(Item& t) {
    t.started = true;
    if (SceneObject* o = t.target.get()) {
        Transform& tr = o->transform();
        t.startPos = t.isLocal ? tr.localPosition() : tr.position();
        // A localPosition target is always interpolated in the parent's space, whatever "islocal"
        // says.
        if (t.localPosition) t.startPos = tr.localPosition();
        t.startScale = tr.localScale();
        t.startRot = t.localRotation ? tr.localRotation() : tr.rotation();
    }
}

// Writes the pose for an eased fraction. It depends only on the captured start, the targets and e,
// so calling it again with the same e gives the same pose.
void TweenSystem::Impl::Apply(Item& t, float e) {
    if (t.isValue) return;
    SceneObject* o = t.target.get();
    if (!o) return;
    Transform& tr = o->transform();
    // A path takes precedence over the position targets and ignores startPos: the object jumps to
    // the first path point when the tween starts.
    if (!t.path.empty()) {
        const Vec3 p = PathPoint(t.path, e);
        t.isLocal ? tr.SetLocalPosition(p) : tr.SetPosition(p);
    } else if (t.position) {
        const Vec3 p = t.startPos + (*t.position - t.startPos) * e;
        t.isLocal ? tr.SetLocalPosition(p) : tr.SetPosition(p);
    } else if (t.localPosition) {
        tr.SetLocalPosition(t.startPos + (*t.localPosition - t.startPos) * e);
    }
    if (t.localScale) tr.SetLocalScale(t.startScale + (*t.localScale - t.startScale) * e);
    // glm::slerp takes the shorter arc, so a turn from 0 to 270 degrees about one axis goes 90
    // degrees the other way.
    if (t.rotation) tr.SetRotation(glm::slerp(t.startRot, EulerDegrees(*t.rotation), e));
    if (t.localRotation) tr.SetLocalRotation(glm::slerp(t.startRot, EulerDegrees(*t.localRotation), e));
}

// For each live item: advance the clock, start it if due, apply the pose, settle the end of the
// play, then call back. State is settled before onUpdate and onComplete, so those callbacks see
// the tween as it stands after this frame.
void TweenSystem::Tweens(float dt) {
    auto& m = *impl_;
    // Real time is capped at the maximum delta, so a long stall does not throw these tweens far
    // ahead.
    const float realDt = std::min(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    // Tweens started by callbacks during this pass begin next frame.
    const size_t n = m.items.size();
    // Goes by index because a callback may add tweens and reallocate the vector, which would break
    // iterators and references.
    for (size_t i = 0; i < n; ++i) {
        if (m.items[i].dead) continue;
        if (!m.items[i].target) { m.items[i].dead = true; continue; }
        {
            Impl::Item& t = m.items[i];
            t.elapsed += t.ignoreTimeScale ? realDt : dt;
            if (t.elapsed < 0) continue;
        }
        if (!m.items[i].started) {
            m.Start(m.items[i]);
            // Call must not read its callback from the list, since the storage may move while the
            // callback runs; the copy stays put.
            const Impl::Item copy = m.items[i];
            m.Call(copy.onStart, copy.target, nullptr, 0);
            // onStart may have stopped this very tween; then no pose is applied and no update
            // follows.
            if (m.items[i].dead) continue;
        }
        Impl::Item& t = m.items[i];
        // A zero time counts as complete at once, which also avoids dividing by zero.
        const float frac = t.time > 0 ? std::min(t.elapsed / t.time, 1.0f) : 1.0f;
        // The backward play flips the fraction before easing, so it retraces the forward curve in
        // reverse: 0.25 of the way back is eased as 0.75.
        const float dirFrac = (t.loop == LoopType::PingPong && !t.forward) ? 1 - frac : frac;
        const float e = Ease(t.ease, dirFrac);
        m.Apply(t, e);
        const bool playEnded = t.elapsed >= t.time;
        bool finished = false;
        if (playEnded) {
            ++t.played;
            if (t.loops >= 0 && t.played >= t.loops) {
                finished = true;
                // Set before the callbacks, so inside onComplete IsRunning is already false and
                // Restart no longer finds this id.
                t.dead = true;
            } else {
                // Carries the surplus into the next play to keep loops in step: time 1 and elapsed
                // 1.25 continue at 0.25. With a zero time, fmod would give NaN, so the clock goes
                // to 0 and one play passes per frame.
                t.elapsed = t.time > 0 ? std::fmod(t.elapsed - t.time, t.time) : 0;
                if (t.loop == LoopType::PingPong) t.forward = !t.forward;
            }
        }
        const Impl::Item copy = t; // callbacks may add tweens (reallocating the list)
        // The last update comes before onComplete and carries the end-of-play value.
        m.Call(copy.onUpdate, copy.target, copy.isValue ? &copy : nullptr, e);
        if (finished) m.Call(copy.onComplete, copy.target, nullptr, 0);
    }
    // Compacting is left until no callback is running and no index is in use.
    std::erase_if(m.items, [](const Impl::Item& t) { return t.dead; });
    std::erase_if(m.bindings, [](const Impl::Binding& b) { return !IsAlive(b.owner); });
}

// ---------------------------------------------------------------------------
// The system and the static API
// ---------------------------------------------------------------------------

TweenSystem::TweenSystem() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; the header only declares it, and unique_ptr needs the full
// type to delete it.
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Ensure(World& world) {
    if (auto* s = world.system<TweenSystem>()) return *s;
    return *world.AddSystem(std::make_unique<TweenSystem>());
}

TweenSystem* TweenSystem::Find() {
    World* w = World::currentOrNull();
    return w ? w->system<TweenSystem>() : nullptr;
}

// Tweens are not cleared here. The next pass drops items whose target is gone and bindings whose
// owner is no longer alive.
void TweenSystem::BeforeSceneChange() {}

// nextId is left alone, so an id handed out earlier cannot match a tween started later.
void TweenSystem::Shutdown() {
    impl_->items.clear();
    impl_->bindings.clear();
}

// Only queues the tween: the first update comes from a Tweens pass. Returns 0 when target is null.
TweenId Tween::ValueTo(SceneObject* target, const TweenArgs& args) {
    if (!FK_ASSERT(target, "a value tween is started on an object")) return 0;
    auto& m = ImplOf(target->world());
    TweenSystem::Impl::Item t;
    t.id = m.nextId++;
    t.target = target;
    t.isValue = true;
    const TweenValue* from = args.Find("from");
    const TweenValue* to = args.Find("to");
    // A missing option or an unsupported type leaves the endpoint at zero, so giving only "to"
    // runs from 0.
    auto read = [&](const TweenValue* v, Vec4& out) {
        if (!v) return;
        if (auto* f = std::get_if<float>(v)) { out = Vec4(*f, 0, 0, 0); t.kind = TweenSystem::Impl::ValueKind::Float; }
        else if (auto* i = std::get_if<int>(v)) { out = Vec4(float(*i), 0, 0, 0); t.kind = TweenSystem::Impl::ValueKind::Float; }
        else if (auto* v3 = std::get_if<Vec3>(v)) { out = Vec4(*v3, 0); t.kind = TweenSystem::Impl::ValueKind::Vec3; }
        else if (auto* v4 = std::get_if<Vec4>(v)) { out = *v4; t.kind = TweenSystem::Impl::ValueKind::Vec4; }
    };
    read(from, t.from);
    read(to, t.to);
    ReadCommon(t, args);
    m.items.push_back(std::move(t));
    return m.items.back().id;
}

// Records targets only; the transform is first read in Start, or by Restart if that comes earlier.
// The camel-case keys are matched exactly, because TweenArgs does not fold case.
TweenId Tween::PropertyTo(SceneObject* target, const TweenArgs& args) {
    if (!FK_ASSERT(target, "a property tween is started on an object")) return 0;
    auto& m = ImplOf(target->world());
    TweenSystem::Impl::Item t;
    t.id = m.nextId++;
    t.target = target;
    t.position = GetVec3(args, "position");
    t.localPosition = GetVec3(args, "localPosition");
    t.localScale = GetVec3(args, "localScale");
    // "scale" is an alias, read only when "localScale" gave no Vec3.
    if (!t.localScale) t.localScale = GetVec3(args, "scale");
    t.rotation = GetVec3(args, "rotation");
    t.localRotation = GetVec3(args, "localRotation");
    if (const TweenValue* v = args.Find("path"))
        if (auto* p = std::get_if<std::vector<Vec3>>(v)) t.path = *p;
    t.isLocal = GetBool(args, "islocal", false);
    ReadCommon(t, args);
    m.items.push_back(std::move(t));
    return m.items.back().id;
}

// The object keeps the pose of the last Apply.
void Tween::Stop(TweenId id) {
    if (auto* s = TweenSystem::Find())
        if (auto* t = s->impl().FindItem(id)) t->dead = true;
}

void Tween::Stop(SceneObject* target) {
    auto* s = TweenSystem::Find();
    if (!s || !target) return;
    for (auto& t : s->impl().items) if (t.target.get() == target) t.dead = true;
}

void Tween::StopByName(SceneObject* target, std::string_view name) {
    auto* s = TweenSystem::Find();
    if (!s || !target) return;
    for (auto& t : s->impl().items) if (t.target.get() == target && t.name == name) t.dead = true;
}

// Rewinds the clock, play count and direction, then applies the first pose at once instead of
// waiting for the next pass. A tween that has finished or been stopped is not found, so nothing
// happens.
void Tween::Restart(TweenId id) {
    auto* s = TweenSystem::Find();
    if (!s) return;
    auto& m = s->impl();
    auto* t = m.FindItem(id);
    if (!t) return;
    // Still in its delay, the tween has no captured pose yet, and Apply would interpolate from the
    // defaults.
    if (!t->started) m.Start(*t);
    t->elapsed = 0;
    t->played = 0;
    t->forward = true;
    m.Apply(*t, Ease(t->ease, 0));
}

bool Tween::IsRunning(TweenId id) {
    auto* s = TweenSystem::Find();
    return s && id != 0 && s->impl().FindItem(id) != nullptr;
}

// Dead items stay listed until the end of a pass, so they are skipped here, as are tweens whose
// object is gone.
int Tween::Count(SceneObject* target) {
    auto* s = TweenSystem::Find();
    if (!s) return 0;
    int n = 0;
    for (auto& t : s->impl().items)
        if (!t.dead && t.target && (!target || t.target.get() == target)) ++n;
    return n;
}

namespace {
// Shared by the Bind overloads. The owner is kept as a handle and checked with IsAlive before each
// call, so a component need not unbind itself. Binding the same name twice adds a second entry,
// and both run.
template <class F>
void BindAny(Component* owner, std::string name, F fn) {
    if (!FK_ASSERT(owner, "a tween callback is bound by the component that receives it")) return;
    auto& m = ImplOf(owner->world());
    TweenSystem::Impl::Binding b;
    b.owner = owner->handle();
    b.object = owner->object().handle();
    b.name = std::move(name);
    b.fn = std::move(fn);
    m.bindings.push_back(std::move(b));
}
} // namespace

// The overload chosen fixes which variant alternative is stored, and so what Call passes to the
// function.
void Tween::Bind(Component* owner, std::string name, std::function<void()> fn) { BindAny(owner, std::move(name), std::move(fn)); }
void Tween::Bind(Component* owner, std::string name, std::function<void(float)> fn) { BindAny(owner, std::move(name), std::move(fn)); }
void Tween::Bind(Component* owner, std::string name, std::function<void(const Vec3&)> fn) { BindAny(owner, std::move(name), std::move(fn)); }
void Tween::Bind(Component* owner, std::string name, std::function<void(const Vec4&)> fn) { BindAny(owner, std::move(name), std::move(fn)); }

} // namespace eng
