// Grid cells: a cell-sized box at the top-left corner, moved right by whole columns and down by whole rows.
#include "ui/grid_layout.h"

Bounds GridLayout::GetCellRect(const Bounds& bounds, float column, float row, float columnSpan, float rowSpan) const {
    const float cellWidth = bounds.Width() / static_cast<float>(columns);
    const float cellHeight = bounds.Height() / static_cast<float>(rows);
    const float left = bounds.x0 + cellWidth * column;
    const float top = bounds.y1 - cellHeight * row;
    return {left, top - cellHeight * rowSpan, left + cellWidth * columnSpan, top};
}
