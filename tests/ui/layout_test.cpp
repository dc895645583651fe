// Layout rectangles and grid cells: slices, insets (an inverted one included), bands where the minimum beats the
// maximum, grid cells, and the effective size scale that layout multiplies margins by.
#include "ui/bounds.h"
#include "ui/grid_layout.h"
#include "ui_harness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Compares computed rectangles with expected ones edge by edge, then checks how size scales
// combine along a chain of parents. The rectangle operations are pure calculations that return a
// new Bounds, so their results are computed while the case table is built and the loop only
// compares them. This helper uses a float comparison per edge, which tolerates rounding and names
// the edge that differs.
void ExpectBounds(const Bounds& actual, const Bounds& expected) {
    EXPECT_FLOAT_EQ(actual.x0, expected.x0);
    EXPECT_FLOAT_EQ(actual.y0, expected.y0);
    EXPECT_FLOAT_EQ(actual.x1, expected.x1);
    EXPECT_FLOAT_EQ(actual.y1, expected.y1);
}

TEST(Layout, CasesOfEveryOperation) {
    const Bounds square{0, 0, 10, 10};
    const Bounds wide{0, 0, 10, 4};
    const Bounds tall{0, 0, 4, 10};
    // Six columns by three rows over a 6 by 3 rectangle make cells of exactly one unit, so
    // expected values can be read off as column and row numbers.
    const GridLayout grid{6, 3};
    struct Case {
        const char* what;
        Bounds result;
        Bounds expected;
    };
    // Rows count down from the top while y grows upwards: cell (2, 1) spanning two columns covers
    // x 2..4 and y 1..2. Slices take fractions of the size in either order, so 0.75 and 0 on a
    // width of 10 give 0..7.5. The fit functions take a minimum, a maximum and an anchor. The
    // maximum is applied first and the minimum wins: limits 12 and 5 on a width of 10 give 12,
    // centred as -1..11. The anchor names the side that stays in place.
    const Case cases[] = {
        {"grid cell (0, 0) touches the top edge", grid.GetCellRect({0, 0, 6, 3}, 0, 0, 1, 1), {0, 2, 1, 3}},
        {"grid cell (2, 1) spanning two columns", grid.GetCellRect({0, 0, 6, 3}, 2, 1, 2, 1), {2, 1, 4, 2}},
        {"a fractional column straddles two", grid.GetCellRect({0, 0, 6, 3}, 0.5f, 0, 1, 1), {0.5f, 2, 1.5f, 3}},
        {"a cell past the grid is not clipped", grid.GetCellRect({0, 0, 6, 3}, 5, 2, 2, 2), {5, -1, 7, 1}},
        {"horizontal slice in reverse order", square.HorizontalSlice(0.75f, 0), {0, 0, 7.5f, 10}},
        {"horizontal slice beyond the edges", square.HorizontalSlice(-0.5f, 1.5f), {-5, 0, 15, 10}},
        {"vertical slice from the bottom", Bounds{0, 0, 10, 8}.VerticalSlice(0, 0.25f), {0, 0, 10, 2}},
        {"vertical slice, top quarter", Bounds{0, 0, 10, 8}.VerticalSlice(0.75f, 1), {0, 6, 10, 8}},
        {"inset", square.Inset(2, 2), {2, 2, 8, 8}},
        {"an inset wider than half inverts the rectangle", square.Inset(8, 0), {6, 0, 4, 10}},
        {"a negative inset grows it", square.Inset(-1, -2), {-1, -2, 11, 12}},
        {"fit width at the bottom right", wide.FitWidth(2, 3, AnchorBottomRight), {7, 0, 10, 4}},
        {"fit width: the minimum beats the maximum", wide.FitWidth(12, 5, AnchorCenter), {-1, 0, 11, 4}},
        {"fit width: the minimum wider than the parent", wide.FitWidth(12, 20, AnchorLeft), {0, 0, 12, 4}},
        {"fit height centred", tall.FitHeight(1, 3, AnchorCenter), {0, 3.5f, 4, 6.5f}},
        {"fit height under the top edge", tall.FitHeight(1, 3, AnchorTopLeft), {0, 7, 4, 10}},
        {"fit height: the minimum taller than the parent", tall.FitHeight(12, 20, AnchorTop), {0, -2, 4, 10}},
        {"fit height: the minimum beats the maximum", tall.FitHeight(11, 2, AnchorBottom), {0, 0, 4, 11}},
        {"fit height keeps a height between the limits", tall.FitHeight(2, 20, AnchorBottom), {0, 0, 4, 10}},
    };
    for (const Case& c : cases) {
        // Names the case in failure output, as the comparison itself happens in a shared helper.
        SCOPED_TRACE(c.what);
        ExpectBounds(c.result, c.expected);
    }
}

TEST(Layout, EffectiveSizeScaleMultipliesUpTheChain) {
    uitest::UiHarness ui;
    GameObject* outer = ui.Create<GameObject>();
    GameObject* inner = outer->AddChild<GameObject>();
    outer->SizeScale = 1.5f;
    inner->SizeScale = 2.0f;
    // The object's own scale times its parent's: 2.0 × 1.5 = 3.0.
    EXPECT_FLOAT_EQ(inner->GetEffectiveSizeScale(), 3.0f);
    EXPECT_EQ(inner->parent, outer);
    // AddChild links the transforms as well as the objects, so both chains lead to the same
    // parent.
    EXPECT_EQ(inner->transform.parent, &outer->transform);
}

} // namespace
