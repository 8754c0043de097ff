#pragma once
// The animator: runs one controller's state machine on a skeleton each frame
// (step 8 of the frame, through AnimationSystem): advances the current state,
// takes the transitions whose conditions hold, samples and blends the pose,
// runs the IK pass (listeners set hand goals, a two-bone solver per arm bends
// the arms), then calls the root-motion hook.  It can record its poses and
// play them back by time (replays).
#include "engine/animation/Controller.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::anim {

/// What GetCurrentAnimatorStateInfo returns: a copy, valid after the animator changes.
struct StateInfo {
    int shortNameHash = 0;      ///< StringToHash of the state's name; 0 when there is no state
    float normalizedTime = 0;   ///< 0 at the start, 1 at the end of one cycle; keeps growing
    float length = 0;           ///< seconds of one cycle at the state's speed
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const { return shortNameHash != 0 && StringToHash(name) == shortNameHash; }
};

enum class RecorderMode { Offline, Record, Playback };

class Animator : public Component {
public:
    /// Playback rate of the whole animator.
    float speed = 1;

    // ---- controller and skeleton ----
    /// Swaps the controller: parameters take the new defaults, the default state starts
    /// at its cycle offset.  Null stops the animator (it keeps the last pose).
    void SetController(std::shared_ptr<const Controller> c);
    const std::shared_ptr<const Controller>& controller() const { return controller_; }
    /// Binds the bones under `root` (the animator's own object when never called).
    void BindSkeleton(Transform& root);
    Skeleton& skeleton() { return skeleton_; }
    const Skeleton& skeleton() const { return skeleton_; }

    // ---- states ----
    /// Starts `state` on `layer` (only layer 0 exists) at `normalizedTime`, dropping any
    /// cross-fade.  An unknown state name logs once and changes nothing.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    /// Seconds over which the shown pose eases from the pose a `Play` interrupts into the new
    /// state's (0: the new pose at once).  Only the look eases: the state, its time and every
    /// reading of it change at once, exactly as without it.
    float playBlend = 0;
    /// How fast the hand weights the IK pass applies follow the weights set, in weight per
    /// second (0: at once).  GetIKPositionWeight still answers the weight set.
    float ikWeightRate = 0;
    StateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    /// The state being faded to, or an empty info when no transition runs.
    StateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // ---- parameters (unknown names log once per name and are ignored) ----
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int v);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool v);
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // ---- the frame ----
    /// One animation update of `dt` seconds (AnimationSystem calls it; tests may too).
    void Update(float dt);
    /// Samples the pose for the current state without advancing time.
    void Evaluate();

    // ---- IK pass ----
    /// Raised during the IK pass of each update with the layer index; set goals here.
    Event<int> onAnimatorIK;
    /// Raised after each update (root-motion hook); the animator never moves its own object.
    Event<> onAnimatorMove;
    void SetIKPosition(IKGoal g, const Vec3& worldPos) { ik_[static_cast<int>(g)].position = worldPos; }
    void SetIKPositionWeight(IKGoal g, float w);
    Vec3 GetIKPosition(IKGoal g) const { return ik_[static_cast<int>(g)].position; }
    float GetIKPositionWeight(IKGoal g) const { return ik_[static_cast<int>(g)].weight; }
    /// The weight the last IK pass used for `g` (follows the set weight at ikWeightRate).
    float GetIKAppliedWeight(IKGoal g) const { return ikApplied_[static_cast<int>(g)]; }

    // ---- recorder ----
    /// Starts recording each update's pose and state; `frameCount` > 0 keeps only the last
    /// that many frames.  Drops the previous recording.
    void StartRecording(int frameCount = 0);
    void StopRecording();
    /// Recorder times in seconds from the start of the recording: the first and the
    /// last recorded frame (both 0 when nothing is recorded).
    float recorderStartTime() const;
    float recorderStopTime() const;
    size_t recordedFrames() const { return frames_.size(); }
    RecorderMode recorderMode() const { return mode_; }
    /// Plays the recording back instead of running the state machine.  Stops recording.
    /// Without a recording it logs and stays offline.
    void StartPlayback();
    void StopPlayback();
    float playbackTime() const { return playbackTime_; }
    /// Moves playback to `t` (clamped to the recorder times); the pose follows in the next update.
    void SetPlaybackTime(float t);

    // ---- lifecycle ----
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Playing {
        int state = -1;
        float time = 0;   // seconds into the state (at the state's speed)
    };
    struct IKSlot { Vec3 position{0}; float weight = 0; };
    struct Frame {
        float time;
        int state;
        float normalizedTime;
        float length;
        std::vector<Quat> rotations;
        std::vector<Vec3> positions;
    };
    struct ClipBinding { const Clip* clip; std::vector<int> boneOfTrack; };

    int ParamIndex(std::string_view name) const;
    void WarnOnce(std::string_view what, std::string_view name) const;
    StateInfo InfoOf(const Playing& p) const;
    float StateLength(int state) const;
    float NormalizedTime(const Playing& p) const;
    void EnterState(Playing& p, int state, float normalizedTime);
    void Advance(float dt);
    bool TryTransitions();
    bool ConditionsHold(const Transition& t) const;
    void SamplePose();
    void AccumulateState(const Playing& p, float weight);
    const ClipBinding& Binding(const Clip* c);
    void ApplyPose();
    void RunIK(float dt);
    void RecordFrame(float dt);
    void ApplyPlayback();

    std::shared_ptr<const Controller> controller_;
    Skeleton skeleton_;
    bool skeletonBound_ = false;
    std::vector<float> params_;   // every parameter as a float (ints and bools too)
    Playing current_;
    Playing next_;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    IKSlot ik_[kIKGoalCount];
    float ikApplied_[kIKGoalCount] = {};
    bool wasDisabled_ = false;
    // The pose a Play interrupted, eased out over playBlend.
    std::vector<Quat> fromRot_;
    std::vector<Vec3> fromPos_;
    float fromWeight_ = 0;

    // pose scratch, one entry per bone
    std::vector<Quat> accRot_;
    std::vector<Vec3> accPos_;
    std::vector<float> accRotW_, accPosW_;
    std::vector<WeightedClip> leaves_;
    std::vector<ClipBinding> bindings_;
    // What the last sampled pose was made from; the same inputs reuse it.
    struct SampleKey {
        int state = -1, next = -1;
        float time = 0, nextTime = 0, fade = 0;
        bool operator==(const SampleKey&) const = default;
    } sampledKey_;
    std::vector<float> sampledParams_;
    bool sampledValid_ = false;
    mutable std::vector<std::string> warned_;

    RecorderMode mode_ = RecorderMode::Offline;
    std::vector<Frame> frames_;
    int frameLimit_ = 0;
    float recordClock_ = 0;
    float playbackTime_ = 0;
    bool playbackFrame_ = false;  // playback pose in effect for GetCurrentAnimatorStateInfo
    StateInfo playbackInfo_;
};

} // namespace eng::anim
