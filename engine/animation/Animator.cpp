/*
 * Turns a controller's states and parameters into bone transforms, one update at a time. Update
 * either shows a recorded frame or runs a fixed chain: advance time, try transitions, sample the
 * clips, write the bones, bend limbs by IK, then record if asked. Each step reads what the one
 * before it left, so the order matters. A state is playing in current_, and next_ holds a valid
 * state only while a cross-fade runs. Sampling sums weighted clips into per-bone accumulators,
 * which are kept between frames and reused while their inputs stay the same.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include <algorithm>
#include <cmath>

namespace eng::anim {

// ---------------------------------------------------------------- setup

void Animator::SetController(std::shared_ptr<const Controller> c) {
    // Tested before any member changes, so a rejected controller leaves the old one running with
    // its state and parameters.
    if (c && !c->finalized()) {
        Logf("Animator on '{}': controller '{}' is not finalised; ignored", object().name(), c->name);
        return;
    }
    controller_ = std::move(c);
    // Bindings are found by clip address. Once the old controller is released, a new clip could
    // get a freed clip's address and match a stale entry.
    bindings_.clear();
    sampledValid_ = false;
    next_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
    // Filled in the order of the controller's parameter list, so the index from FindParameter and
    // a condition's parameterIndex both address params_ directly.
    params_.clear();
    current_ = {};
    if (!controller_) return;
    for (auto& p : controller_->parameters) {
        switch (p.type) {
        case ParamType::Float: params_.push_back(p.defaultFloat); break;
        case ParamType::Int: params_.push_back(static_cast<float>(p.defaultInt)); break;
        case ParamType::Bool: params_.push_back(p.defaultBool ? 1.0f : 0.0f); break;
        }
    }
    EnterState(current_, controller_->defaultState,
               controller_->states[controller_->defaultState].cycleOffset);
}

void Animator::BindSkeleton(Transform& root) {
    skeleton_.Bind(root);
    skeletonBound_ = true;
    // These hold bone indices of the previous skeleton, which mean nothing in the new one.
    bindings_.clear();
    const size_t n = skeleton_.size();
    accRot_.assign(n, Quat(0, 0, 0, 0));
    accPos_.assign(n, Vec3(0));
    accRotW_.assign(n, 0);
    accPosW_.assign(n, 0);
    // The accumulators were just zeroed. Without this, unchanged inputs would let SamplePose
    // return early and ApplyPose would write every position as zero.
    sampledValid_ = false;
}

// ---------------------------------------------------------------- states

void Animator::EnterState(Playing& p, int state, float normalizedTime) {
    p.state = state;
    // Time is counted in cycles, not seconds: 0 is the start, 1 the end of the first cycle, 2.5
    // the middle of the third.
    p.time = normalizedTime;
}

// Seconds per cycle: a 2 s motion at speed 0.5 takes 4 s. The motion's length is asked for with
// the current parameters, so it may change during play; counting time in cycles keeps the phase
// when it does.
float Animator::StateLength(int state) const {
    if (!controller_ || state < 0) return 0;
    const State& s = controller_->states[state];
    return s.motion->Length(params_) / s.speed;
}

float Animator::NormalizedTime(const Playing& p) const { return p.time; }

StateInfo Animator::InfoOf(const Playing& p) const {
    StateInfo info;
    if (!controller_ || p.state < 0) return info;
    const State& s = controller_->states[p.state];
    info.shortNameHash = s.hash;
    info.normalizedTime = p.time;
    info.length = StateLength(p.state);
    info.speed = s.speed;
    info.loop = s.motion->Loops();
    return info;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!controller_) return;
    if (layer != 0) {
        WarnOnce("layer", std::to_string(layer));
        return;
    }
    const int s = controller_->FindState(state);
    if (s < 0) {
        WarnOnce("state", state);
        return;
    }
    // Without a sampled pose since the last controller swap or bind there is nothing to ease from,
    // so the new state shows at once.
    if (playBlend > 0 && sampledValid_ && current_.state >= 0 && skeleton_.alive()) {
        // Keep what is shown now (IK included) to ease out of.
        const size_t n = skeleton_.size();
        fromRot_.resize(n);
        fromPos_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            fromRot_[i] = skeleton_.bone(i).transform->localRotation();
            fromPos_[i] = skeleton_.bone(i).transform->localPosition();
        }
        // 1 shows only the old pose. Update lowers this before the pose is written: with playBlend
        // 0.2 and a 0.05 s step, the first update already shows 0.75.
        fromWeight_ = 1;
    }
    // A fade left running would reach its end in Advance and replace the state set here.
    next_ = {};
    fadeDuration_ = fadeElapsed_ = 0;
    EnterState(current_, s, normalizedTime);
}

StateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer != 0) return {};
    // Until the first playback update has picked a frame, the live state is still reported.
    if (mode_ == RecorderMode::Playback && playbackFrame_) return playbackInfo_;
    return InfoOf(current_);
}

StateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer != 0 || next_.state < 0) return {};
    return InfoOf(next_);
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && next_.state >= 0; }

// ---------------------------------------------------------------- parameters

void Animator::WarnOnce(std::string_view what, std::string_view name) const {
    // The kind is part of the key, so a state and a parameter of the same name each get their own
    // message. The list outlives controller swaps.
    std::string key = std::string(what) + ":" + std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Logf("Animator on '{}': no {} '{}' in controller '{}'", object().name(), what, name,
         controller_ ? controller_->name : std::string("(none)"));
}

// Returns -1 for an unknown name, and silently when there is no controller; setters then do
// nothing and getters answer zero or false.
int Animator::ParamIndex(std::string_view name) const {
    if (!controller_) return -1;
    const int i = controller_->FindParameter(name);
    if (i < 0) WarnOnce("parameter", name);
    return i;
}

void Animator::SetFloat(std::string_view n, float v) { if (int i = ParamIndex(n); i >= 0) params_[i] = v; }
float Animator::GetFloat(std::string_view n) const { int i = ParamIndex(n); return i >= 0 ? params_[i] : 0.0f; }
void Animator::SetInteger(std::string_view n, int v) { if (int i = ParamIndex(n); i >= 0) params_[i] = static_cast<float>(v); }
// The cast drops the fraction: a parameter set to 2.7 as a float reads as 2 here.
int Animator::GetInteger(std::string_view n) const { int i = ParamIndex(n); return i >= 0 ? static_cast<int>(params_[i]) : 0; }
void Animator::SetBool(std::string_view n, bool v) { if (int i = ParamIndex(n); i >= 0) params_[i] = v ? 1.0f : 0.0f; }
bool Animator::GetBool(std::string_view n) const { int i = ParamIndex(n); return i >= 0 && params_[i] != 0; }
bool Animator::HasParameter(std::string_view n) const { return controller_ && controller_->FindParameter(n) >= 0; }

void Animator::SetIKPositionWeight(IKGoal g, float w) { ik_[static_cast<int>(g)].weight = std::clamp(w, 0.0f, 1.0f); }

// ---------------------------------------------------------------- the update

void Animator::Update(float dt) {
    if (!controller_) return;
    if (!skeletonBound_) BindSkeleton(transform());
    if (!skeleton_.alive()) {
        // A bone was destroyed on its own: rebind to what is left instead of writing through it.
        BindSkeleton(transform());
    }
    // The state machine, its parameters and the IK pass stand still during playback; only the move
    // hook is still raised.
    if (mode_ == RecorderMode::Playback) {
        ApplyPlayback();
        onAnimatorMove.Raise();
        return;
    }
    // Uses the unscaled step, so the ease takes playBlend seconds whatever the animator's speed.
    // Setting playBlend to 0 midway ends the ease and avoids dividing by zero.
    if (fromWeight_ > 0) fromWeight_ = playBlend > 0 ? std::max(0.0f, fromWeight_ - dt / playBlend) : 0.0f;
    // IK weights follow real time too: with speed 0 the pose holds, yet the hands can still ease
    // in or out.
    const float realDt = dt;
    dt *= speed;
    Advance(dt);
    // Runs after Advance so exit times see this frame's time, and before sampling so a state
    // entered now shows in the same frame.
    TryTransitions();
    SamplePose();
    ApplyPose();
    RunIK(realDt);
    // Comes after IK so that the frame holds the bent limbs. The recorder's clock counts the
    // scaled step.
    if (mode_ == RecorderMode::Record) RecordFrame(dt);
    onAnimatorMove.Raise();
}

// Runs neither transitions, IK nor hooks. An ease begun by Play still applies but does not
// progress, so right after such a Play this shows the old pose.
void Animator::Evaluate() {
    if (!controller_) return;
    if (!skeletonBound_) BindSkeleton(transform());
    SamplePose();
    ApplyPose();
}

void Animator::Advance(float dt) {
    auto step = [&](Playing& p) {
        const State& s = controller_->states[p.state];
        if (s.frozen) return;
        const float len = StateLength(p.state);
        // Converts seconds to cycles: 0.5 s in a 2 s state adds 0.25. A state of zero length keeps
        // its time.
        if (len > 0) p.time += dt / len;
    };
    step(current_);
    if (next_.state >= 0) {
        step(next_);
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeDuration_) {
            // The new state keeps the time it gathered during the fade, so its motion runs on
            // without a jump.
            current_ = next_;
            next_ = {};
            fadeDuration_ = fadeElapsed_ = 0;
        }
    }
}

// All conditions must hold; an empty list passes, which lets a transition depend on its exit time
// alone.
bool Animator::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        const float v = params_[c.parameterIndex];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::Greater: ok = v > c.threshold; break;
        case ConditionMode::Less: ok = v < c.threshold; break;
        // Every parameter is stored as a float, so equality allows a small tolerance: 0.30005
        // counts as equal to 0.3.
        case ConditionMode::Equals: ok = std::fabs(v - c.threshold) < 1e-4f; break;
        case ConditionMode::NotEqual: ok = std::fabs(v - c.threshold) >= 1e-4f; break;
        case ConditionMode::If: ok = v != 0; break;
        case ConditionMode::IfNot: ok = v == 0; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::TryTransitions() {
    if (next_.state >= 0) return false; // one cross-fade at a time
    // List order is priority: the first transition that passes is taken and the rest are not
    // looked at.
    for (const Transition& t : controller_->transitions) {
        // A negative `from` matches any state except the target itself; otherwise the target would
        // restart on each update in which the conditions hold. A transition with a named source
        // may lead back to that source.
        if (t.from >= 0 ? t.from != current_.state : t.to == current_.state) continue;
        // Compared with the growing cycle count, not the phase: an exit time of 0.9 still passes
        // at 1.2, and 2.5 waits for two and a half cycles.
        if (t.hasExitTime && NormalizedTime(current_) < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        const float offset = controller_->states[t.to].cycleOffset;
        if (t.duration <= 0) {
            EnterState(current_, t.to, offset);
        } else {
            EnterState(next_, t.to, offset);
            fadeDuration_ = t.duration;
            fadeElapsed_ = 0;
        }
        return true;
    }
    return false;
}

// Looks up each track's bone by name once per clip and caches the result. The reference lasts only
// until a later call adds a binding, since the vector may then move.
const Animator::ClipBinding& Animator::Binding(const Clip* c) {
    for (auto& b : bindings_)
        if (b.clip == c) return b;
    ClipBinding b{c, {}};
    b.boneOfTrack.reserve(c->tracks.size());
    for (auto& tr : c->tracks) b.boneOfTrack.push_back(skeleton_.Find(tr.bone));
    bindings_.push_back(std::move(b));
    return bindings_.back();
}

void Animator::AccumulateState(const Playing& p, float weight) {
    const State& s = controller_->states[p.state];
    leaves_.clear();
    s.motion->Leaves(params_, weight, leaves_);
    const bool loop = s.motion->Loops();
    for (const WeightedClip& leaf : leaves_) {
        const Clip& clip = *leaf.clip;
        float n = p.time;
        // A looping motion wraps, 2.25 to 0.25 and -0.25 to 0.75; any other holds its first or
        // last pose outside 0 to 1.
        if (loop) n = n - std::floor(n);
        else n = std::clamp(n, 0.0f, 1.0f);
        const float seconds = n * clip.length;
        const ClipBinding& bind = Binding(&clip);
        const bool baked = clip.baked();
        size_t row = 0;
        float frac = 0;
        // Row and fraction depend only on the time, so one lookup serves every track of a baked
        // clip.
        if (baked) clip.BakedFrame(seconds, row, frac);
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            const int bi = bind.boneOfTrack[t];
            if (bi < 0) continue;
            const BoneTrack& tr = clip.tracks[t];
            if (!tr.rotations.empty()) {
                Quat q = baked ? clip.BakedRotation(t, row, frac) : clip.TrackRotation(t, seconds);
                const Quat& ref = skeleton_.bone(bi).bindRotation;
                // q and -q are the same rotation, but summed at equal weight they cancel to zero.
                // Turning each sample to the bind rotation's side keeps the sum meaningful.
                if (glm::dot(q, ref) < 0) q = -q;
                accRot_[bi] = accRot_[bi] + q * leaf.weight;
                // Rotation and position weights are counted apart, because a track may hold keys
                // for only one of them.
                accRotW_[bi] += leaf.weight;
            }
            if (!tr.positions.empty()) {
                accPos_[bi] += (baked ? clip.BakedPosition(t, row, frac) : clip.TrackPosition(t, seconds)) * leaf.weight;
                accPosW_[bi] += leaf.weight;
            }
        }
    }
}

void Animator::SamplePose() {
    const size_t n = skeleton_.size();
    if (accRot_.size() != n) BindSkeleton(transform());
    SampleKey key{current_.state, next_.state, current_.time, next_.time, fadeElapsed_};
    // The accumulators still hold this pose, as ApplyPose only reads them. The caller must still
    // write the bones, since IK may have bent them after the last write.
    if (sampledValid_ && key == sampledKey_ && sampledParams_ == params_) return; // held pose
    sampledKey_ = key;
    sampledParams_ = params_;
    sampledValid_ = true;
    std::fill(accRot_.begin(), accRot_.end(), Quat(0, 0, 0, 0));
    std::fill(accPos_.begin(), accPos_.end(), Vec3(0));
    std::fill(accRotW_.begin(), accRotW_.end(), 0.0f);
    std::fill(accPosW_.begin(), accPosW_.end(), 0.0f);
    if (current_.state < 0) return;
    float wNext = 0;
    // A fade 0.1 s into 0.4 s gives the next state 0.25 and leaves the current one 0.75.
    if (next_.state >= 0 && fadeDuration_ > 0) wNext = std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
    AccumulateState(current_, 1 - wNext);
    if (wNext > 0) AccumulateState(next_, wNext);
    // Whatever weight no clip covered falls back to the bind pose.
    for (size_t i = 0; i < n; ++i) {
        const Bone& b = skeleton_.bone(i);
        // A bone moved only by the next state's clip at weight 0.25 takes 0.75 from its bind pose,
        // so it eases in instead of snapping. The max stops sums above 1 from giving a negative
        // share.
        const float rw = std::max(0.0f, 1 - accRotW_[i]);
        if (rw > 0) accRot_[i] = accRot_[i] + b.bindRotation * rw;
        const float pw = std::max(0.0f, 1 - accPosW_[i]);
        accPos_[i] += b.bindPosition * pw;
    }
}

void Animator::ApplyPose() {
    for (size_t i = 0; i < skeleton_.size(); ++i) {
        const Bone& b = skeleton_.bone(i);
        const float len = glm::length(accRot_[i]);
        // A weighted sum of differing rotations is shorter than unit length, so it is rescaled; a
        // sum near zero has no usable direction. Positions need no such step, as the bind pose has
        // filled their weights up to 1.
        Quat q = len > 1e-6f ? accRot_[i] / len : b.bindRotation;
        Vec3 p = accPos_[i];
        // The skeleton may have been rebound with more bones since the old pose was saved; the
        // extra ones take the new pose directly.
        if (fromWeight_ > 0 && i < fromRot_.size()) {
            // Linear in time: the interrupted pose hands over at an even pace.
            q = glm::slerp(q, fromRot_[i], fromWeight_);
            p = glm::mix(p, fromPos_[i], fromWeight_);
        }
        // Unchanged bones are left alone so their world poses stay cached.
        if (b.transform->localRotation() != q) b.transform->SetLocalRotation(q);
        if (b.transform->localPosition() != p) b.transform->SetLocalPosition(p);
    }
}

void Animator::RunIK(float dt) {
    // Raised before the goals are read, so what listeners set takes effect in this same pass.
    onAnimatorIK.Raise(0);
    for (int g = 0; g < kIKGoalCount; ++g) {
        float& applied = ikApplied_[g];
        const float want = ik_[g].weight;
        if (ikWeightRate > 0) {
            const float step = ikWeightRate * std::max(0.0f, dt);
            // Moves towards the set weight without overshooting: at rate 4 and 0.1 s steps, going
            // from 0 to 1 gives 0.4, 0.8, 1.
            applied = want > applied ? std::min(want, applied + step) : std::max(want, applied - step);
        } else {
            applied = want;
        }
        const Limb& l = skeleton_.limb(static_cast<IKGoal>(g));
        // Tested after the weight has moved, so the applied weight keeps following even for a limb
        // that is not set up.
        if (!l.valid() || applied <= 0) continue;
        SolveTwoBone(*skeleton_.bone(l.upper).transform, *skeleton_.bone(l.lower).transform,
                     *skeleton_.bone(l.end).transform, ik_[g].position, applied);
    }
}

// ---------------------------------------------------------------- recorder

void Animator::StartRecording(int frameCount) {
    if (mode_ == RecorderMode::Playback) StopPlayback();
    frames_.clear();
    // 0 means no limit, and a negative count is treated the same.
    frameLimit_ = std::max(0, frameCount);
    recordClock_ = 0;
    mode_ = RecorderMode::Record;
}

void Animator::StopRecording() {
    if (mode_ == RecorderMode::Record) mode_ = RecorderMode::Offline;
}

float Animator::recorderStartTime() const { return frames_.empty() ? 0.0f : frames_.front().time; }
float Animator::recorderStopTime() const { return frames_.empty() ? 0.0f : frames_.back().time; }

void Animator::RecordFrame(float dt) {
    // The clock starts with the first frame, which therefore gets time 0 however long the step
    // before it was.
    if (!frames_.empty()) recordClock_ += dt;
    Frame f;
    f.time = recordClock_;
    // During a cross-fade this is the state being left, although the recorded pose is already the
    // blend.
    const StateInfo info = InfoOf(current_);
    f.state = info.shortNameHash;
    f.normalizedTime = info.normalizedTime;
    f.length = info.length;
    const size_t n = skeleton_.size();
    f.rotations.resize(n);
    f.positions.resize(n);
    for (size_t i = 0; i < n; ++i) {
        f.rotations[i] = skeleton_.bone(i).transform->localRotation();
        f.positions[i] = skeleton_.bone(i).transform->localPosition();
    }
    frames_.push_back(std::move(f));
    // Drops the oldest frames without shifting times: with a limit of 3, frames at 0, 0.1, 0.2 and
    // 0.3 become a recording that starts at 0.1.
    if (frameLimit_ > 0 && static_cast<int>(frames_.size()) > frameLimit_)
        frames_.erase(frames_.begin(), frames_.begin() + (frames_.size() - frameLimit_));
}

void Animator::StartPlayback() {
    if (frames_.empty()) {
        Logf("Animator on '{}': nothing recorded to play back", object().name());
        return;
    }
    StopRecording();
    mode_ = RecorderMode::Playback;
    playbackTime_ = recorderStartTime();
    playbackFrame_ = false;
}

void Animator::StopPlayback() {
    // Playback never touches current_ or next_, so the state machine resumes where it stood.
    if (mode_ != RecorderMode::Playback) return;
    mode_ = RecorderMode::Offline;
    playbackFrame_ = false;
}

void Animator::SetPlaybackTime(float t) {
    playbackTime_ = std::clamp(t, recorderStartTime(), recorderStopTime());
}

void Animator::ApplyPlayback() {
    if (frames_.empty()) return;
    // Finds the first frame not earlier than the playback time, which needs frame times in
    // ascending order. Between frames at 1.0 and 1.1, a time of 1.025 blends a quarter of the way.
    auto hi = std::lower_bound(frames_.begin(), frames_.end(), playbackTime_,
                               [](const Frame& f, float t) { return f.time < t; });
    const Frame* a;
    const Frame* b;
    float s = 0;
    if (hi == frames_.begin()) { a = b = &frames_.front(); }
    else if (hi == frames_.end()) { a = b = &frames_.back(); }
    else {
        b = &*hi;
        a = &*(hi - 1);
        const float span = b->time - a->time;
        s = span > 0 ? (playbackTime_ - a->time) / span : 1.0f;
    }
    const size_t n = std::min(skeleton_.size(), a->rotations.size());
    for (size_t i = 0; i < n; ++i) {
        Transform* t = skeleton_.bone(i).transform;
        t->SetLocalRotation(glm::normalize(glm::slerp(a->rotations[i], b->rotations[i], s)));
        t->SetLocalPosition(glm::mix(a->positions[i], b->positions[i], s));
    }
    // A state cannot be blended, so the nearer frame's is reported. Speed and loop are not
    // recorded and keep their defaults.
    const Frame& near = s < 0.5f ? *a : *b;
    playbackInfo_ = {};
    playbackInfo_.shortNameHash = near.state;
    playbackInfo_.normalizedTime = near.normalizedTime;
    playbackInfo_.length = near.length;
    playbackFrame_ = true;
}

// ---------------------------------------------------------------- lifecycle

void Animator::OnCreate() {
    // OnEnable registers only with a system that already exists, so it is made here.
    AnimationSystem* sys = world().system<AnimationSystem>();
    if (!sys) sys = &AnimationSystem::Ensure(world());
    if (!skeletonBound_) BindSkeleton(transform());
}

void Animator::OnEnable() {
    if (auto* sys = world().system<AnimationSystem>()) sys->Add(this);
    // The first enable skips this, so a state chosen by an earlier Play survives. Parameters keep
    // their values in either case.
    if (wasDisabled_ && controller_) {
        // Re-enabling starts the state machine afresh, as a newly loaded animator does.
        next_ = {};
        fadeDuration_ = fadeElapsed_ = 0;
        EnterState(current_, controller_->defaultState,
                   controller_->states[controller_->defaultState].cycleOffset);
    }
    wasDisabled_ = false;
}

void Animator::OnDisable() {
    if (auto* sys = world().system<AnimationSystem>()) sys->Remove(this);
    wasDisabled_ = true;
}

void Animator::OnDestroy() {
    // Harmless when OnDisable has already removed this animator, since removing an absent one
    // changes nothing for the others.
    if (auto* sys = world().system<AnimationSystem>()) sys->Remove(this);
}

} // namespace eng::anim
