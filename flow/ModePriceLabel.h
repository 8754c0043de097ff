#pragma once
// What a locked mode's "Watch video" control gives, shown under it: the mode it
// unlocks while it is locked, nothing once it is open.  (Its price in the table
// only marks it locked: coins cannot buy a mode, so no price is shown.)  Reads
// the menu's price table, which the unlock operations keep in step with the keys.
#include "engine/core/Component.h"
#include <string>

class ModePriceLabel : public eng::Component {
public:
    int mode = 0; ///< index of the mode in the menu's price table
    std::string modeName; ///< the mode's name on screen

    void OnStart() override;
    void OnFrame() override;

private:
    int shown_ = -1;
};
