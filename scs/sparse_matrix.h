// Constraint Jacobian storage: per row two blocks of three values, each naming the body it acts on. The values
// lie in one contiguous array (six per row) that the solver reads in place. Storage only grows; used on the thread
// that steps the owning system.
#pragma once

#include <cstdint>
#include <memory>

#include "scs/matrix.h"

namespace qor_scs {

class SparseMatrix {
public:
    static constexpr uint8_t kEmptyBlock = 255; // body byte of a block that names no body

    // Columns = 3 x body count. Nothing happens when both are unchanged; storage grows when rows exceed it.
    void Resize(int columns, int rows);
    // Every block of every row becomes empty with zero values.
    void ClearBlocks();
    void SetBlock(int row, int block, uint8_t body, double jx, double jy, double jAngle) {
        bodies_[2 * row + block] = body;
        double* v = &values_[6 * row + 3 * block];
        v[0] = jx;
        v[1] = jy;
        v[2] = jAngle;
    }
    // Removes a row from the system: both blocks become empty with zero values.
    void ClearRow(int row);

    uint8_t BlockBody(int row, int block) const { return bodies_[2 * row + block]; }
    double Value(int row, int block, int k) const { return values_[6 * row + 3 * block + k]; }
    // Every row's body bytes in order: block t of row i at 2 i + t. Valid until the next Resize.
    const uint8_t* Bodies() const { return bodies_.get(); }
    // Every row's values in order: value k of block t of row i at 6 i + 3 t + k. Valid until the next Resize.
    const double* Values() const { return values_.get(); }
    int Columns() const { return columns_; }
    int Rows() const { return rowCount_; }

    // Row `row` of J x, where x is a column of Columns() entries: the blocks in order, each as
    // v0 x0 + v1 x1 + v2 x2 (an empty block adds nothing).
    double MultiplyRow(int row, const Matrix& x) const {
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

private:
    std::unique_ptr<double[]> values_;  // six per row
    std::unique_ptr<uint8_t[]> bodies_; // two per row
    int columns_ = 0;
    int rowCount_ = 0;
    int rowCapacity_ = 0;
};

} // namespace qor_scs
