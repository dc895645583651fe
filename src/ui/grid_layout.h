// Grids of equal cells laid over a layout rectangle, columns from the left edge and rows from the top. Built on
// the stack for one layout pass; any thread.
#pragma once

#include "ui/bounds.h"

#include <cstdint>

struct GridLayout {
    int32_t columns = 1;
    int32_t rows = 1;

    // The cell at (column, row) spanning columnSpan x rowSpan cells; fractional cells and spans are allowed and
    // nothing is clipped to the grid. Row 0 touches the top edge.
    Bounds GetCellRect(const Bounds& bounds, float column, float row, float columnSpan = 1.0f,
                       float rowSpan = 1.0f) const;
};
