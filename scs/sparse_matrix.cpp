// Constraint Jacobian storage (thread of the owning system).
#include "scs/sparse_matrix.h"

namespace qor_scs {

void SparseMatrix::Resize(int columns, int rows) {
    if (columns == columns_ && rows == rowCount_) {
        return;
    }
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

double SparseMatrix::MultiplyRow(int row, const Matrix& x) const {
    double sum = 0.0;
    for (int t = 0; t < 2; ++t) {
        if (bodies_[2 * row + t] == kEmptyBlock) {
            continue;
        }
        const double* v = &values_[6 * row + 3 * t];
        const int c = 3 * bodies_[2 * row + t];
        sum += v[0] * x[c] + v[1] * x[c + 1] + v[2] * x[c + 2];
    }
    return sum;
}

} // namespace qor_scs
