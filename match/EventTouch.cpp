/*
 * Turns the polled mouse state and touch count into touch, tap and swipe events. Each frame takes
 * one branch of OnFrame, tested in the order multi-touch, its end, press, hold, release and idle.
 * Listeners receive this object, so the press, hold and release branches update the phase and
 * samples before raising anything.
 */
#include "match/EventTouch.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include <cmath>

// Creates the object on first use, and again when the current one is already waiting to be
// destroyed.
EventTouch* EventTouch::share() {
    if (EventTouch* t = _instance.get(); t && !t->object().destroyPending()) return t;
    auto* t = eng::World::current().CreateObject("EventTouchSingleTon")->AddComponent<EventTouch>();
    _instance = t;
    return t;
}

void EventTouch::OnFrame() {
    using eng::Input;
    const float now = float(eng::Time::time());
    const eng::Vec3 pos = Input::mousePosition();

    if (Input::touchCount() >= 2) {
        multiTouch_ = true;
        eventTouchMultiTouchBegan.Raise(*this);
        return;
    }
    if (multiTouch_) {
        eventTouchMultiTouchEnded.Raise(*this);
        // Restarting the samples at the present position keeps the jump from several fingers to
        // one out of the next delta.
        _currentPos = pos;
        _currentTime = now;
        _deltaPos = eng::Vec3(0);
        _deltaTime = 0;
        _phase = TouchPhase::Began;
        multiTouch_ = false;
        moved_ = false;
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        _previousPos = _currentPos = pos;
        _currentTime = now;
        _phase = TouchPhase::Began;
        _deltaPos = eng::Vec3(0);
        _deltaTime = 0;
        moved_ = false;
        eventTouchBegan.Raise(*this);
        eventTouch.Raise(*this);
        return;
    }
    if (Input::GetMouseButton(0)) {
        // Moved is judged against the sample before the latest one, so the first
        // frame of rest after a movement still counts as moved (with a zero delta).
        if (pos != _previousPos) {
            // For x samples 10 (press), 14, 14, 14 the deltas are 4 and then 0, and the last frame
            // is stationary.
            _deltaTime = now - _currentTime;
            _currentTime = now;
            _deltaPos = pos - _currentPos;
            _previousPos = _currentPos;
            _currentPos = pos;
            _phase = TouchPhase::Moved;
            moved_ = true;
            eventTouchMoved.Raise(*this);
        } else {
            _phase = TouchPhase::Stationary;
            eventTouchStationary.Raise(*this);
        }
        eventTouch.Raise(*this);
        return;
    }
    if (Input::GetMouseButtonUp(0)) {
        _phase = TouchPhase::Ended;
        _previousPos = _currentPos;
        _currentPos = pos;
        // The swipe is judged on the delta of the last moved frame; the step to the release
        // position is not part of it.
        ApplySwipeRule();
        if (!moved_) eventTap.Raise(*this);
        eventTouchEnded.Raise(*this);
        eventTouch.Raise(*this);
        return;
    }
    // Idle frames raise eventTouch too, so its listeners have to check the phase.
    _phase = TouchPhase::Canceled;
    eventTouch.Raise(*this);
}

// The larger component picks the axis, and a tie counts as vertical. A delta of (30, 10) in 0.02 s
// is a horizontal speed of 1500.
void EventTouch::ApplySwipeRule() {
    const float dx = _deltaPos.x, dy = _deltaPos.y, dt = _deltaTime;
    if (std::abs(dx) > std::abs(dy)) {
        const float speed = std::abs(dx / dt);
        if (std::isnan(speed) || speed < _touchThresHold) return; // exactly the threshold swipes
        if (dx > 0) eventSwipeRight.Raise(*this);
        else if (dx < 0) eventSwipeLeft.Raise(*this);
    } else {
        // A press without movement gives 0 / 0 here, a NaN that the threshold comparison alone
        // would let through.
        const float speed = std::abs(dy / dt);
        if (std::isnan(speed) || speed <= _touchThresHold) return; // exactly the threshold does not
        if (dy > 0) eventSwipeUp.Raise(*this);
        else if (dy < 0) eventSwipeDown.Raise(*this);
    }
}

void EventTouch::OnAppQuit() {
    for (EventTouchDelegate* e : {&eventTouch, &eventSwipeLeft, &eventSwipeRight, &eventSwipeUp, &eventSwipeDown,
                                  &eventTap, &eventTouchBegan, &eventTouchStationary, &eventTouchMoved,
                                  &eventTouchEnded})
        e->Clear();
    // Reads _instance directly, because share() could create a new object during shutdown.
    if (EventTouch* t = _instance.get()) eng::Destroy(&t->object());
}
