#pragma once
// The computer as shooter.  Sits on the ball in place of the kick: while the
// user shoots it runs the user's kick unchanged; for its own kick it plans a
// curved flight from the ball to a random point of the goal (three control
// points, heights from a table per distance), samples it as an eased Bezier
// curve and steers the ball through the samples frame by frame.
#include "engine/animation/Curve.h"
#include "engine/core/Event.h"
#include "match/Interpolate.h"
#include "match/Shoot.h"
#include <vector>

class MyMultiSelection;

/// The side the computer aims at.
enum class Direction { Left = 0, Right = 1, Both = 2 };

class ShootAI : public Shoot {
public:
    /// Heights of the flight at one ground distance from the goal centre (m).
    struct DataShootAI {
        float _distance;
        float _yMid_Min;
        float _yEnd_Min_When_Mid_Min;
        float _yEnd_Max_When_Mid_Min;
        float _yMid_Max;
        float _yEnd_Min_When_Mid_Max;
        float _yEnd_Max_When_Mid_Max;
    };

    static inline thread_local eng::Shared<ShootAI> shareAI;
    /// The sideways bend chosen for each AI kick (m).  Starts with one listener that does nothing.
    static inline thread_local eng::Event<float> EventChangeCurveRange = [] {
        eng::Event<float> e;
        e.Add(nullptr, [](float) {});
        return e;
    }();

    std::vector<eng::Vec3> _ballPath;      ///< steering points, goal end first
    int _index = 0;                        ///< point aimed at now; counts down
    bool _isShootByAI = false;             ///< an AI kick is being steered
    eng::Ref<MyMultiSelection> _multiSelection;
    float _remainTimeToNextPointZ = 0;     ///< s for the ball to reach the aimed point's z
    float yVelocityTarget = 0;             ///< vertical speed aimed at in the last frame
    float _maxLeft = -3.5f, _maxRight = 3.5f; ///< bend limits of the last plan (m)
    float _curveLevel = 0.5f;              ///< 0..1, how strongly the AI bends (scene value)
    float _difficulty = 0.5f;              ///< 0..1, how close to the posts the AI aims
    bool willBeShootByUser = true;         ///< the user kicks while the computer keeps goal
    Direction _shootDirection = Direction::Both;
    std::vector<eng::Vec3> _debugPath;     ///< every sample of the last plan
    std::vector<eng::Vec3> _debugControlPoints; ///< the last plan's control points (goal, middle, ball)
    Interpolate::EaseType easeType = Interpolate::EaseType::EaseInOutCubic;
    /// Allowed bend (fraction of 3.5 m) over (|z| - 16.5) / 15.5, for kicks from within 32 m.
    eng::anim::Curve _animationCurve;
    std::vector<DataShootAI> dataShootAI = {
        {16.5f, 2.6f, 2.1f, 2.4f, 4.3f, 0.145f, 0.76f},
        {19, 2.8f, 2.2f, 2.4f, 4.3f, 0.145f, 1.5f},
        {21, 2.8f, 2.2f, 2.4f, 4.3f, 0.145f, 1.8f},
        {23, 2.8f, 2.3f, 2.55f, 4.3f, 0.145f, 2.2f},
        {27, 3.0f, 1.8f, 2.6f, 4.3f, 0.145f, 2.6f},
        {35, 3.2f, 1.6f, 2.8f, 4.3f, 0.145f, 2.8f},
    };
    float yMiddle = 2.8f, yEnd = 2.36f;    ///< written by the tuning panel; not read by the planner

    /// An AI kick with the component's own direction, bend and difficulty.
    void shoot();
    /// An AI kick with the given values.
    void shoot(Direction shootDirection, float curveLevel, float difficulty);
    /// Plans a flight from `ballPostion`: the steering points, goal end first.
    std::vector<eng::Vec3> createPath(Direction direction, float curveLevel, float difficulty, eng::Vec3 ballPostion);
    /// The table's heights at ground distance `d`: interpolated between the first pair of
    /// rows that reaches `d` (the first row below it), the last row beyond the table.
    DataShootAI rowAt(float d) const;
    /// Where the sampled curve through `points` crosses the plane at `z`; zero when it never does.
    static eng::Vec3 findPointInPathAtZ(Interpolate::Function ease, const std::vector<eng::Vec3>& points, int slide,
                                        float z);

    void OnCreate() override;
    void OnStart() override;
    void goalEvent(bool isGoal, Area area) override;
    void OnFrame() override;
    void reset() override;
    void reset(float x, float z) override;

private:
    void Steer();
};
