// Constraint Jacobian storage (thread of the owning system).
#include "scs/sparse_matrix.h"

namespace qor_scs {

void SparseMatrix::Resize(int columns, int rows) {
    if (columns == columns_ && rows == rowCount_) {
        return;
    }
    // Growth discards the old contents, and otherwise stale values stay in place. Zeroed body
    // bytes name body 0, not an empty block, so rows need ClearBlocks or SetBlock before use.
    if (rows > rowCapacity_) {
        values_ = std::make_unique<double[]>(6 * static_cast<size_t>(rows));
        bodies_ = std::make_unique<uint8_t[]>(2 * static_cast<size_t>(rows));
        rowCapacity_ = rows;
    }
    columns_ = columns;
    rowCount_ = rows;
}

void SparseMatrix::ClearBlocks() {
    for (int i = 0; i < rowCount_; ++i) {
        ClearRow(i);
    }
}

void SparseMatrix::ClearRow(int row) {
    SetBlock(row, 0, kEmptyBlock, 0.0, 0.0, 0.0);
    SetBlock(row, 1, kEmptyBlock, 0.0, 0.0, 0.0);
}

} // namespace qor_scs
