#pragma once
// Something drawn in a widget's rectangle: its colour (with alpha) and whether
// presses on it are taken (a touch target).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <string>

namespace eng::ui {

class Graphic : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    bool raycastTarget = true; ///< a touch target: presses on it are taken from the game
};

/// A picture or a plain coloured panel.
class Image : public Graphic {
public:
    std::string sprite; ///< resource path of the texture, empty for a flat colour
};

/// A line or block of text.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;    ///< reference pixels
    enum class Align { Left, Center, Right } align = Align::Center;
    void Facts(WidgetFacts& f) const override { f.text = text; }
};

} // namespace eng::ui
