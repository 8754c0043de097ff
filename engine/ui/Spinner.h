#pragma once
// A loading spinner: a ring of dots whose brightness runs round, in real time
// (it turns while the game's time is stopped too).  The dots are made at its
// creation as children of its object, round the middle of its rectangle.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <string>
#include <vector>

namespace eng::ui {

class Spinner : public Component {
public:
    int dots = 10;
    float turnsPerSecond = 0.9f;
    Vec4 color{1, 1, 1, 1};
    std::string dotSprite = "UI/icon_dot";

    void OnCreate() override;
    void OnFrame() override;

private:
    std::vector<SceneObject*> dots_;
    double phase_ = 0;
};

} // namespace eng::ui
