// Constraint Jacobian storage (thread of the owning system).
#include "scs/sparse_matrix.h"

namespace qor_scs {

void SparseMatrix::Resize(int columns, int rows) {
    if (columns == columns_ && rows == rowCount_) {
        return;
    }
    if (rows > rowCapacity_) {
        rows_ = std::make_unique<Row[]>(rows);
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
    Row& r = rows_[row];
    for (int t = 0; t < 2; ++t) {
        r.bodies[t] = kEmptyBlock;
        r.values[t][0] = r.values[t][1] = r.values[t][2] = 0.0;
    }
}

void SparseMatrix::SetBlock(int row, int block, uint8_t body, double jx, double jy, double jAngle) {
    Row& r = rows_[row];
    r.bodies[block] = body;
    r.values[block][0] = jx;
    r.values[block][1] = jy;
    r.values[block][2] = jAngle;
}

void SparseMatrix::Multiply(const Matrix& x, Matrix* out) const {
    out->Resize(1, rowCount_);
    for (int i = 0; i < rowCount_; ++i) {
        const Row& r = rows_[i];
        double sum = 0.0;
        for (int t = 0; t < 2; ++t) {
            if (r.bodies[t] == kEmptyBlock) {
                continue;
            }
            const int c = 3 * r.bodies[t];
            sum += r.values[t][0] * x[c] + r.values[t][1] * x[c + 1] + r.values[t][2] * x[c + 2];
        }
        (*out)[i] = sum;
    }
}

} // namespace qor_scs
