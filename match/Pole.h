#pragma once
// A post or the crossbar: reports the ball's contacts with the goal frame.
#include "engine/core/Component.h"
#include "match/GoalDetermine.h"

class Pole : public eng::Component {
public:
    Area _myPole = Area::None; ///< the part of the frame this collider stands for

    void OnContactEnter(const eng::Contact& c) override;
};
