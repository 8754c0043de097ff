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

/// How an image's rectangle is drawn.
enum class Look {
    Flat,  ///< its colour or picture, square corners
    Scrim, ///< a veil over the screen behind a card: what lies under it reads as background
    Card,  ///< a rounded card with a soft shadow, a rim and (with `band`) a title band
    Tile,  ///< a rounded tile with a rim (a picture is clipped to its corners)
    Badge, ///< a round badge
};

/// A picture or a plain coloured panel.
class Image : public Graphic {
public:
    std::string sprite; ///< resource path of the texture, empty for a flat colour
    Look look = Look::Flat;
    float rounding = 0;             ///< corner radius in reference pixels (Card, Tile)
    float band = 0;                 ///< height of a card's title band, reference pixels (0: none)
    Vec4 bandColor{0.1f, 0.3f, 0.6f, 1};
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
