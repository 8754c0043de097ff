/*
 * Passes a component's requests on to the world that holds its object. Delayed calls, routines and
 * named operations are handed over together with this component or its handle, so the world can
 * tell whose they are. The world is reached through object_, which starts null, so none of this
 * can be used from a component's constructor. The RegisterOperation overloads wrap callbacks of
 * different parameter types into one form that takes an OpArg and converts it.
 */
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace eng {

Component::~Component() = default;

// Defaults mark the step as not overridden so the frame skips it from then on.
void Component::OnFrame() { noFrame_ = true; }
// An override must not call this base version: that would set the flag and mark the step as not
// overridden.
void Component::OnAfterFrame() { noAfterFrame_ = true; }
void Component::OnPhysicsStep() { noPhysics_ = true; }

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    // Changed before the world is told, so that code run from the notification already sees the
    // new state.
    enabled_ = e;
    world().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return !dying_ && enabled_ && object_->activeInHierarchy();
}

void Component::Invoke(std::string name, float seconds, std::function<void()> op) {
    world().AddDelayedCall(this, std::move(name), seconds, 0, false, std::move(op));
}
void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> op) {
    // A zero, negative or NaN rate becomes 0, the value Invoke passes for a call that runs once.
    world().AddDelayedCall(this, std::move(name), delay, rate > 0 ? rate : 0, false, std::move(op));
}
void Component::InvokeRealtime(std::string name, float seconds, std::function<void()> op) {
    world().AddDelayedCall(this, std::move(name), seconds, 0, true, std::move(op));
}
// The last argument means every call of this component, whatever its name; the overload below
// passes false to match by name.
void Component::CancelInvoke() { world().CancelDelayedCalls(this, {}, true); }
void Component::CancelInvoke(std::string_view name) { world().CancelDelayedCalls(this, name, false); }
bool Component::IsInvoking() const { return world().HasDelayedCall(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return world().HasDelayedCall(this, name, false); }

RoutineId Component::StartRoutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Component::StopRoutine(RoutineId id) { world().StopRoutine(this, id); }
void Component::StopAllRoutines() { world().StopRoutines(this); }

void Component::RegisterOperation(std::string name, std::function<void()> op) {
    world().operations().Register(handle(), std::move(name), [op = std::move(op)](const OpArg&) { op(); });
}
namespace {
// Arguments held within an int's range (never converted from beyond it, which is undefined).
int HeldInt(double d) {
    // NaN fails both range comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(d)) return 0;
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, while 3e9 is held at
    // INT_MAX.
    return d >= double(INT_MAX) ? INT_MAX : d <= double(INT_MIN) ? INT_MIN : int(d);
}
float HeldFloat(double d) {
    if (std::isnan(d)) return 0;
    return d >= double(FLT_MAX) ? FLT_MAX : d <= -double(FLT_MAX) ? -FLT_MAX : float(d);
}
} // namespace

void Component::RegisterOperation(std::string name, std::function<void(int)> op) {
    world().operations().Register(handle(), std::move(name), [op = std::move(op)](const OpArg& a) {
        // An int goes through unchanged; text is read by its leading number, so "12abc" gives 12
        // and text without a number gives 0. Any other kind of argument also gives 0.
        if (auto* i = std::get_if<int>(&a)) op(*i);
        else if (auto* f = std::get_if<float>(&a)) op(HeldInt(*f));
        else if (auto* s = std::get_if<std::string>(&a)) op(HeldInt(std::strtod(s->c_str(), nullptr)));
        else op(0);
    });
}
void Component::RegisterOperation(std::string name, std::function<void(float)> op) {
    world().operations().Register(handle(), std::move(name), [op = std::move(op)](const OpArg& a) {
        // A float is passed as it is, infinities and NaN included; only numbers read from text are
        // held in range, so "1e40" arrives as FLT_MAX.
        if (auto* f = std::get_if<float>(&a)) op(*f);
        else if (auto* i = std::get_if<int>(&a)) op(float(*i));
        else if (auto* s = std::get_if<std::string>(&a)) op(HeldFloat(std::strtod(s->c_str(), nullptr)));
        else op(0);
    });
}
void Component::RegisterOperation(std::string name, std::function<void(const std::string&)> op) {
    world().operations().Register(handle(), std::move(name), [op = std::move(op)](const OpArg& a) {
        op(ToString(a));
    });
}

void Destroy(SceneObject* obj, float delay) { if (obj) obj->world().Destroy(obj, delay); }
void Destroy(Component* c) { if (c) c->world().Destroy(c); }

} // namespace eng
