/*
 * Turns a country into its name by using the enumerator's value as an index into a table.
 */
#include "match/Country.h"
#include <array>

std::string_view CountryName(Country c) {
    // Entry i must name the enumerator of value i, so both lists have to change together.
    static constexpr std::array<std::string_view, kCountryCount> kNames = {
        "Brazil", "Croatia", "Mexico", "Cameroon", "Spain", "Netherlands", "Chile", "Australia",
        "Colombia", "Greece", "CoteDivoire", "Japan", "Uruguay", "CostaRica", "England", "Italy",
        "Switzerland", "Ecuador", "France", "Honduras", "Argentina", "BosniaAndHerzegovina", "Iran",
        "Nigeria", "Germany", "Portugal", "Ghana", "USA", "Belgium", "Algeria", "Russia", "Korea", "None"};
    const int i = static_cast<int>(c);
    // A value cast from 33 or -1 fails this test.
    return i >= 0 && i < kCountryCount ? kNames[i] : std::string_view("None");
}
