// Dense row-major matrix of doubles (vectors are one-column matrices) used by the constraint solver.
// Storage is 32-byte aligned and only grows; one instance serves one system on the thread that steps it.
#pragma once

#include <cstddef>

namespace qor_scs {

class Matrix {
public:
    Matrix() = default;
    ~Matrix();
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    // Nothing happens when both sizes are unchanged. When the new size exceeds the storage, the storage is
    // reallocated at exactly columns x rows and the contents are undefined; otherwise the storage is reused.
    void Resize(int columns, int rows);
    void ResizeAndZero(int columns, int rows);
    void ResizeAndFill(int columns, int rows, double value);

    // Element-wise operations; each resizes `out` first. `out` may be this matrix.
    void Add(const Matrix& other, Matrix* out) const;        // out = this + other
    void ScaleRows(const Matrix& column, Matrix* out) const; // out[i][j] = this[i][j] * column[i]
    void Negate(Matrix* out) const;                          // out = -this
    void Scale(double s, Matrix* out) const;                 // out = s * this
    void Set(const Matrix& other);                           // this = other, same dimensions

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    double Get(int row, int column) const { return data_[static_cast<size_t>(row) * columns_ + column]; }
    void Set(int row, int column, double value) { data_[static_cast<size_t>(row) * columns_ + column] = value; }
    // Entry of a one-column matrix (a vector).
    double& operator[](int row) { return data_[static_cast<size_t>(row) * columns_]; }
    double operator[](int row) const { return data_[static_cast<size_t>(row) * columns_]; }

private:
    double* data_ = nullptr;
    int columns_ = 0;
    int rows_ = 0;
    size_t capacity_ = 0; // doubles
};

} // namespace qor_scs
