// Building and street name tables of the town. Pure lookups; any thread.
#include "campaign_ui/building_names.h"

#include <array>

namespace campaign_ui {

namespace {

// Turns a plot's kind, level and grid position into display text by looking it up in two constant
// tables. For a name, the kind selects a row, the level a group in it, and a sum over the
// coordinates one of up to four variants, so a plot keeps its name without anything being stored.
// For an address, the grid row selects a street, whose step and base turn the column into a house
// number. Input outside the tables falls back to a default entry instead of failing.
constexpr int32_t kLevels = 3;
constexpr int32_t kVariants = 4;

// The names of one plot kind: for each level up to four variants, null where there is none.
struct NameRow {
    int32_t kind;
    // Entries left out of an initializer are null. Give each row a first name at level 0, since
    // that is the last one tried before the generic text.
    std::array<std::array<const char*, kVariants>, kLevels> names;
};

// clang-format off
constexpr NameRow kNameRows[] = {
    {0, {{{"VACANT CLEARED LOT"}}}},
    {1, {{{"HAPPY TREE", "LONELY TREE", "MAPLE TREE", "OAK TREE"}}}},
    {2, {{{"OAK TREE GROVE", "MAPLE TREE GROVE", "ANCIENT TREES", "ELM TREES"}}}},
    {3, {{{"CROOKED TREE", "LEANING TREE", "SMALL BUSH", "CROOKED POPLAR"}}}},
    {4, {{{"LONE SPRUCE TREE"}}}},
    {5, {{{"FOREST"}}}},
    {6, {{{"THICK FOREST"}}}},
    {7, {{{"FOREST"}}}},
    {8, {{{"BUSHES"}}}},
    {9, {{{"SHRUBS"}}}},
    {10, {{{"CAMPSITE"}}}},
    {11, {{{"CAMPGROUND", "WANDERING RV", "MYSTERIOUS RV"}}}},
    {12, {{{"THICK FOREST"}}}},
    {13, {{{"EMPTY FIELD"}}}},
    {256, {{{"SMALL FAMILY HOME"}, {"MIDSIZE FAMILY HOME"}, {"MANSION"}}}},
    {257, {{{"SMALL APARTMENT BUILDING"}, {"MIDSIZE APARTMENT BUILDING"}, {"HIGH RISE APARTMENT BUILDING"}}}},
    {258, {{{"CORNER STORE"}, {"LAW FIRM"}, {"LARGE LAW FIRM"}}}},
    {259, {{{"LOCAL MUSEUM"}, {"NATIONAL MUSEUM"}, {"BACILLUS INSTITUTE"}}}},
    {260, {{{"INSURANCE OFFICE"}, {"THEATRE"}, {"TEMPLE OF STEAM"}}}},
    {261, {{{"BUS STOP"}, {"BUS STATION"}, {"BUS TERMINAL"}}}},
    {262, {{{"SMALL COFFEE SHOP"}, {"COFFEE SHOP"}, {"MAGIC BEANS COFFEE EMPORIUM"}}}},
    {263, {{{"LOCAL REPAIR SHOP"}, {"COGSBURY MOTOR GARAGE"}, {"COGSBURY CHROME CUSTOMS"}}}},
    {264, {{{"LOCAL ENGINEERING FIRM"}, {"FABRICATION SHOP"}, {"COGSBURY RESEARCH WORKS"}}}},
    {265, {{{"SMALL FAMILY HOME"}, {"MEDIUM SIZE FAMILY HOME"}, {"MANSION"}}}},
    {266, {{{"SMALL APARTMENT BUILDING"}, {"MIDSIZE APARTMENT BUILDING"}, {"THE ELITE RESIDENCES"}}}},
    {267, {{{"SMALL COMMERCIAL OFFICE"}, {"MIDSIZE COMMERCIAL OFFICE"}, {"LARGE COMMERCIAL OFFICE"}}}},
    {268, {{{"SMALL HOME"}, {"LARGE HOME"}, {"MANSION"}}}},
    {269, {{{"SMALL HOME"}, {"LARGE HOME"}, {"MANSION"}}}},
    {270, {{{"PARTY BARN"}, {"JUBILEE HALL"}, {"GRAND GALA PAVILION"}}}},
    {271, {{{"LOCAL GROCERY STORE"}, {"SUPERMARKET"}, {"MAJOR SUPERMARKET"}}}},
    {272, {{{"LOCAL RADIO STATION"}, {"RADIO STATION"}, {"REGIONAL RADIO STATION"}}}},
    {273, {{{"SMALL COMMERCIAL OFFICE"}, {"MIDSIZE COMMERCIAL OFFICE"},
            {"BIG BUSINESS INC", "LARGE ENTERPRISE LLC", "SCAMLINE INDUSTRIES", "MICROLARGE INDUSTRIAL"}}}},
    {274, {{{"PLEASANT B&B"}, {"COGSBURY GRAND HOTEL"}, {"COGSBURY CONVENTION CENTER", "CHAOS INC"}}}},
    {275, {{{"LOCAL HARDWARE STORE"}, {"COGSBURY FASTENER SUPPLY"}, {"COGSBURY ROOFING SUPPLY"}}}},
    {276, {{{"LOCAL GYM"}, {"COGSBURY IRON CLUB", "PISTON PUMP FITNESS", "FLYWHEEL FITNESS HALL"},
            {"THE EXERCISE COMPANY", "BONEFLEX INC"}}}},
    {277, {{{"FARM"}, {"MIDSIZE FARM"}, {"AGRITECH INC", "TRACTOR PULL CENTER"}}}},
    {278, {{{"MYSTERIOUS CABIN"}, {"???"}, {"BEAVER LODGE"}}}},
    {279, {{{"SMALL PLAZA"}, {"CENTERTOWN PLACE"}, {"SOOP INC"}}}},
    {280, {{{"ABANDONED WATER TOWER"}, {"WATER TOWER HOME"}, {"WATER TOWER HOTEL"}}}},
    {281, {{{"PIEROGI HUT"}, {"PIEROGI KING"}, {"PIEROGI CO"}}}},
    {282, {{{"LOCAL BASKETBALL COURT"}, {"SPORTS CENTER"}, {"COGSBURY COLISEUM"}}}},
    {512, {{{"FEODOR'S COMPOUND"}, {"FEODOR'S LAIR"}, {"COGSBURY COLISEUM"}}}},
};
// clang-format on

// Street of each row -5..5 and its house numbers: number = step * x + base.
struct StreetRow {
    const char* name;
    int32_t step;
    int32_t base;
};

// Grid row of the first entry in kStreetRows. The table is indexed by y minus this value, so its
// entries must stay in row order without gaps: y = 0 gives index 5, MAIN ST.
constexpr int32_t kFirstStreetRow = -5;
constexpr StreetRow kStreetRows[] = {
    {"PAPER MILL RD", 54, 1500}, {"ELM ST", 27, 1200},   {"COPPER RD", 23, 900},   {"BARLEY LN", 19, 780},
    {"PINION LN", 5, 501},       {"MAIN ST", 3, 70},     {"PISTON ST", 15, 450},   {"STEALER RD", 34, 803},
    {"GRAVEL RD", 45, 956},      {"FERN AVE", 56, 1167}, {"BEARING ST", 78, 1605},
};
// Step and base of 0 make the house number 0 for every column.
constexpr StreetRow kOffGridStreet = {"MAIN ST", 0, 0};

const NameRow& RowOfKind(int32_t kind) {
    for (const NameRow& row : kNameRows) {
        if (row.kind == kind) {
            return row;
        }
    }
    // Kinds not in the table, such as 14 or 300, use the first row, so the kind 0 entry must stay
    // first.
    return kNameRows[0];
}

const StreetRow& StreetOfRow(int32_t y) {
    // Widened before subtracting, because y + 5 would overflow for y close to INT32_MAX.
    const int64_t index = static_cast<int64_t>(y) - kFirstStreetRow;
    if (index < 0 || index >= static_cast<int64_t>(std::size(kStreetRows))) {
        return kOffGridStreet;
    }
    return kStreetRows[index];
}

} // namespace

std::string_view BuildingName(int32_t kind, int32_t level, int32_t x, int32_t y) {
    const NameRow& row = RowOfKind(kind);
    const int32_t l = (level >= 0 && level < kLevels) ? level : 0;
    // Widened so that no column or row can overflow; floored so that negative sums still give 0..3.
    const int64_t sum = 7 * static_cast<int64_t>(x) + 9 * static_cast<int64_t>(y) + 1600;
    // The remainder in C++ takes the sign of the sum, so 4 is added and the modulo repeated. At
    // (-229, 0) the sum is -3, its remainder -3, and the variant 1. At (1, 0) the sum is 1607 and
    // the variant 3, so kind 1 gives "OAK TREE".
    const int64_t v = ((sum % kVariants) + kVariants) % kVariants;
    // Tries the exact variant, then the level's first name, then the kind's first name. Kind 274
    // at level 2 has two names, so variants 2 and 3 both show the first of them; kind 10 has names
    // at level 0 alone, so its higher levels show "CAMPSITE".
    for (const char* name : {row.names[l][v], row.names[l][0], row.names[0][0]}) {
        if (name != nullptr) {
            return name;
        }
    }
    return "GENERIC BUILDING";
}

std::string_view StreetName(int32_t y) {
    return StreetOfRow(y).name;
}

int64_t HouseNumber(int32_t x, int32_t y) {
    const StreetRow& street = StreetOfRow(y);
    // The step is widened first, so the product cannot overflow for any column. At (-3, 1) this is
    // 15 * -3 + 450 = 405 on PISTON ST.
    return static_cast<int64_t>(street.step) * x + street.base;
}

std::string StreetAddress(int32_t x, int32_t y) {
    return std::to_string(HouseNumber(x, y)) + " " + std::string(StreetName(y));
}

} // namespace campaign_ui
