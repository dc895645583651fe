// Dense matrix storage and element-wise operations of the constraint solver (thread of the owning system).
#include "scs/matrix.h"

#include <new>

namespace qor_scs {

namespace {
// Operations that write a matrix first size the target through Resize, then overwrite its
// elements, so the target needs no preparation. Storage comes from aligned new and must be
// released with this same alignment.
constexpr std::align_val_t kAlignment{32};
} // namespace

Matrix::~Matrix() {
    ::operator delete[](data_, kAlignment);
}

void Matrix::Resize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) {
        return;
    }
    const size_t needed = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // Capacity survives shrinking: going from 3 x 4 to 2 x 3 uses 6 of the 12 doubles, and going
    // back allocates nothing. Reused values stay in place while the row stride changes, so they no
    // longer sit at their old row and column.
    if (needed > capacity_) {
        ::operator delete[](data_, kAlignment);
        data_ = static_cast<double*>(::operator new[](needed * sizeof(double), kAlignment));
        capacity_ = needed;
    }
    columns_ = columns;
    rows_ = rows;
}

void Matrix::ResizeAndZero(int columns, int rows) {
    ResizeAndFill(columns, rows, 0.0);
}

void Matrix::ResizeAndFill(int columns, int rows, double value) {
    Resize(columns, rows);
    const size_t n = static_cast<size_t>(columns_) * rows_;
    for (size_t i = 0; i < n; ++i) {
        data_[i] = value;
    }
}

// Sizes are not compared: other must hold at least as many elements as this matrix, in the same
// shape for a meaningful sum.
void Matrix::Add(const Matrix& other, Matrix* out) const {
    out->Resize(columns_, rows_);
    const size_t n = static_cast<size_t>(columns_) * rows_;
    for (size_t i = 0; i < n; ++i) {
        out->data_[i] = data_[i] + other.data_[i];
    }
}

void Matrix::ScaleRows(const Matrix& column, Matrix* out) const {
    out->Resize(columns_, rows_);
    for (int i = 0; i < rows_; ++i) {
        // Read before the row is written, so a one-column matrix can also be scaled by itself.
        const double s = column[i];
        for (int j = 0; j < columns_; ++j) {
            out->Set(i, j, Get(i, j) * s);
        }
    }
}

void Matrix::Negate(Matrix* out) const {
    Scale(-1.0, out);
}

void Matrix::Scale(double s, Matrix* out) const {
    out->Resize(columns_, rows_);
    const size_t n = static_cast<size_t>(columns_) * rows_;
    for (size_t i = 0; i < n; ++i) {
        out->data_[i] = s * data_[i];
    }
}

void Matrix::Set(const Matrix& other) {
    Resize(other.columns_, other.rows_);
    const size_t n = static_cast<size_t>(columns_) * rows_;
    for (size_t i = 0; i < n; ++i) {
        data_[i] = other.data_[i];
    }
}

} // namespace qor_scs
