#pragma once
// A subsystem hooked into the frame (physics, input, UI, tweens, animation,
// rendering, the ad executor...).  Each hook runs at its place in World::Frame;
// systems run in ascending `order` within a hook.
namespace eng {

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    /// Sorting key inside each hook (lower runs first).
    virtual int order() const { return 0; }
    /// Before the old scene's objects are destroyed.
    virtual void BeforeSceneChange() {}
    /// After the new scene's builder ran and its components were created.
    virtual void AfterSceneChange() {}
    /// One fixed step of `step` seconds, after the components' physics steps.
    virtual void PhysicsStep(float /*step*/) {}
    /// After PhysicsStep: deliver what the step collected (contacts).
    virtual void AfterPhysicsStep() {}
    /// Input sampling and UI presses.
    virtual void Input() {}
    /// Work queued from other threads, run on the main thread (after the per-frame steps).
    virtual void MainThreadQueue() {}
    virtual void Tweens(float /*dt*/) {}
    virtual void Animation(float /*dt*/) {}
    /// Step 10, before any system's Render: work a drawing system needs from another first
    /// (the UI says where it will draw, so the 3D renderer knows what it must redraw).
    virtual void BeforeRender() {}
    virtual void Render() {}
    /// Once, when the world shuts down, before objects are destroyed.
    virtual void Shutdown() {}
};

} // namespace eng
