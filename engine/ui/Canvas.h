#pragma once
// The root of a UI tree: maps its reference resolution onto the screen,
// matching width and height half-and-half.  Higher `sortOrder` draws on top
// and takes presses first.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng::ui {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f; ///< 0 = width decides, 1 = height decides
    int sortOrder = 0;
    bool fitInside = true;           ///< never larger than the screen holds whole
    float scale() const;             ///< reference pixels to screen pixels
};

} // namespace eng::ui
