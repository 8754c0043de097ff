#pragma once
// The price of a locked mode, shown beside its "Watch video" control: the coins
// the mode costs while it is locked, nothing once it is open.  Reads the menu's
// price table, which the unlock operations keep in step with the saved keys.
#include "engine/core/Component.h"

class ModePriceLabel : public eng::Component {
public:
    int mode = 0; ///< index of the mode in the menu's price table

    void OnStart() override;
    void OnFrame() override;

private:
    int shown_ = -1;
};
