/*
 * Polls one mode's price in the live menu and rewrites the text on its own object when that price
 * changes.
 */
#include "flow/ModePriceLabel.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "flow/MainmenuHandler.h"
#include <fmt/format.h>

void ModePriceLabel::OnStart() { OnFrame(); }

void ModePriceLabel::OnFrame() {
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    if (!FK_ASSERT(menu && mode >= 0 && size_t(mode) < menu->ModePrice.size(),
                   "a mode's price label is made in the menu, for one of its modes"))
        return;
    const int price = menu->ModePrice[size_t(mode)];
    if (price == shown_) return;
    shown_ = price;
    // The amount itself is not shown: with modeName "Cup", 500 gives "Unlocks Cup", and 0, an open
    // mode, blanks the label.
    if (auto* t = object().GetComponent<eng::ui::Text>()) t->text = price > 0 ? fmt::format("Unlocks {}", modeName) : "";
}
