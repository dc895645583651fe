// Row-list sparse matrix of the Gauss-Seidel solver (thread that runs the solver).
#include "scs/sparse_row_matrix.h"

#include <algorithm>

namespace qor_scs {

void SparseRowMatrix::Resize(int rows, int columns, int initialRowCapacity) {
    while (static_cast<int>(rows_.size()) < rows) {
        Row row;
        row.capacity = initialRowCapacity;
        row.entries = std::make_unique<Entry[]>(initialRowCapacity);
        rows_.push_back(std::move(row));
    }
    rowCount_ = rows;
    columnCount_ = columns;
}

void SparseRowMatrix::AddEntry(int row, int column, double value) {
    Row& r = rows_[row];
    if (r.count == r.capacity) {
        const int capacity = 2 * r.capacity + 1;
        auto entries = std::make_unique<Entry[]>(capacity);
        std::copy(r.entries.get(), r.entries.get() + r.count, entries.get());
        r.entries = std::move(entries);
        r.capacity = capacity;
    }
    r.entries[r.count++] = Entry{column, value};
}

void SparseRowMatrix::Clear() {
    for (Row& r : rows_) {
        r.count = 0;
    }
}

void SparseRowMatrix::TransposeInto(SparseRowMatrix* out) const {
    out->Resize(columnCount_, rowCount_, 4);
    out->Clear();
    for (int i = 0; i < rowCount_; ++i) {
        const Row& r = rows_[i];
        for (int k = 0; k < r.count; ++k) {
            out->AddEntry(r.entries[k].column, i, r.entries[k].value);
        }
    }
}

double SparseRowMatrix::RowTimesColumn(int row, const Matrix& x) const {
    const Row& r = rows_[row];
    double sum = 0.0;
    for (int k = 0; k < r.count; ++k) {
        sum += r.entries[k].value * x[r.entries[k].column];
    }
    return sum;
}

void SparseRowMatrix::ScaleByW(const Matrix& w) {
    for (int i = 0; i < rowCount_; ++i) {
        Row& r = rows_[i];
        for (int k = 0; k < r.count; ++k) {
            r.entries[k].value *= w[r.entries[k].column];
        }
    }
}

double SparseRowMatrix::RowDot(int a, const SparseRowMatrix& other, int b) const {
    const Row& ra = rows_[a];
    const Row& rb = other.rows_[b];
    double sum = 0.0;
    int i = 0, k = 0;
    while (i < ra.count && k < rb.count) {
        const int ca = ra.entries[i].column, cb = rb.entries[k].column;
        if (ca == cb) {
            sum += ra.entries[i].value * rb.entries[k].value;
            ++i;
            ++k;
        } else if (ca < cb) {
            ++i;
        } else {
            ++k;
        }
    }
    return sum;
}

} // namespace qor_scs
