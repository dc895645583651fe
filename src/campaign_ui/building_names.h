// Names of what stands on a plot and the street address of every plot of the town. Pure lookups into static
// tables; any thread. Returned views point at static text and stay valid for the program's life.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace campaign_ui {

// The name of a plot at column x, row y holding kind at level. The variant (7x + 9y + 1600) mod 4 picks among a
// level's names; a missing name falls back to variant 0, then to level 0 variant 0, then "GENERIC BUILDING". A
// level other than 0, 1 or 2 counts as level 0; a kind without names of its own uses those of kind 0.
std::string_view BuildingName(int32_t kind, int32_t level, int32_t x, int32_t y);

// The street of row y ("MAIN ST" off the known rows).
std::string_view StreetName(int32_t y);

// The house number of column x on row y (0 off the known rows).
int64_t HouseNumber(int32_t x, int32_t y);

// House number, a space and the street: (0, 0) is "70 MAIN ST".
std::string StreetAddress(int32_t x, int32_t y);

} // namespace campaign_ui
