// Constraint Jacobian storage: per row two blocks of three values, each naming the body it acts on.
// Storage only grows; used on the thread that steps the owning system.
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
    void SetBlock(int row, int block, uint8_t body, double jx, double jy, double jAngle);
    // Removes a row from the system: both blocks become empty with zero values.
    void ClearRow(int row);

    uint8_t BlockBody(int row, int block) const { return rows_[row].bodies[block]; }
    double Value(int row, int block, int k) const { return rows_[row].values[block][k]; }
    int Columns() const { return columns_; }
    int Rows() const { return rowCount_; }

    // out (one column, Rows() entries) = J x, where x is a column of Columns() entries.
    void Multiply(const Matrix& x, Matrix* out) const;

private:
    struct Row {
        double values[2][3];
        uint8_t bodies[2];
    };
    std::unique_ptr<Row[]> rows_;
    int columns_ = 0;
    int rowCount_ = 0;
    int rowCapacity_ = 0;
};

} // namespace qor_scs
