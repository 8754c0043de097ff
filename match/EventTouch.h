#pragma once
// A scene-wide pointer dispatcher: samples the primary pointer once per frame
// and announces what it sees (down, moved, held still, released, tap, a swipe in
// one of four directions, two-finger touch began and ended), plus a catch-all
// event every frame with the current phase.  Listeners get the dispatcher and
// read its public state.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

class EventTouch : public eng::Component {
public:
    using EventTouchDelegate = eng::Event<EventTouch&>;

    // Public state, written by the per-frame sampling.
    eng::Vec3 _previousPos{0};   ///< pixels: the sample before _currentPos
    eng::Vec3 _currentPos{0};    ///< pixels: the latest sample
    eng::Vec3 _deltaPos{0};      ///< pixels: movement of the last frame reported as moved
    float _deltaTime = 0;        ///< seconds between the last two samples reported as moved
    float _currentTime = 0;      ///< engine time of the latest sample, seconds
    TouchPhase _phase = TouchPhase::Began; ///< Canceled also means no pointer is down
    float _touchThresHold = 50;  ///< pixels per second: slowest swipe

    EventTouchDelegate eventTouch;            ///< every single-pointer frame, after the specific event
    EventTouchDelegate eventTouchBegan;
    EventTouchDelegate eventTouchMoved;
    EventTouchDelegate eventTouchStationary;
    EventTouchDelegate eventTouchEnded;
    EventTouchDelegate eventTap;
    EventTouchDelegate eventSwipeLeft;
    EventTouchDelegate eventSwipeRight;
    EventTouchDelegate eventSwipeUp;
    EventTouchDelegate eventSwipeDown;
    EventTouchDelegate eventTouchMultiTouchBegan;  ///< every frame with two or more fingers
    EventTouchDelegate eventTouchMultiTouchEnded;  ///< the first frame after those

    /// The singleton: created on demand on an object "EventTouchSingleTon".
    static EventTouch* share();

    void OnFrame() override;
    void OnAppQuit() override;

private:
    void ApplySwipeRule();
    static inline thread_local eng::Shared<EventTouch> _instance;
    bool moved_ = false;
    bool multiTouch_ = false;
};
