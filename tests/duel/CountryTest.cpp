/*
 * Checks that sampled countries keep their numeric values and names, and that numbers beyond
 * either end of the list are named "None".
 */
#include "match/Country.h"
#include <gtest/gtest.h>

TEST(Country, NamesAndValuesFindTheKits) {
    struct Case { Country c; int value; const char* name; };
    const Case cases[] = {{Country::Brazil, 0, "Brazil"},
                          {Country::CoteDivoire, 10, "CoteDivoire"},
                          {Country::BosniaAndHerzegovina, 21, "BosniaAndHerzegovina"},
                          {Country::USA, 27, "USA"},
                          {Country::Korea, 31, "Korea"},
                          {Country::None, 32, "None"}};
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.c), c.value) << c.name;
        EXPECT_EQ(CountryName(c.c), c.name);
    }
    // Both sides are tried, as -1 would slip past a check of the upper end alone.
    EXPECT_EQ(CountryName(Country(99)), "None");
    EXPECT_EQ(CountryName(Country(-1)), "None");
}
