// Row-list sparse matrix of the Gauss-Seidel solver (thread that runs the solver).
#include "scs/sparse_row_matrix.h"

#include <algorithm>

namespace qor_scs {

void SparseRowMatrix::Resize(int rows, int columns, int initialRowCapacity) {
    // Rows that already exist keep their entries, so a caller that refills the matrix must call
    // Clear as well.
    while (static_cast<int>(rows_.size()) < rows) {
        Row row;
        row.capacity = initialRowCapacity;
        row.entries = std::make_unique<Entry[]>(initialRowCapacity);
        rows_.push_back(std::move(row));
    }
    rowCount_ = rows;
    columnCount_ = columns;
}

void SparseRowMatrix::Grow(Row* row) {
    // The added 1 lets a row of capacity 0 grow: 0, 1, 3, 7.
    const int capacity = 2 * row->capacity + 1;
    auto entries = std::make_unique<Entry[]>(capacity);
    std::copy(row->entries.get(), row->entries.get() + row->count, entries.get());
    row->entries = std::move(entries);
    row->capacity = capacity;
}

void SparseRowMatrix::Clear() {
    // Covers rows beyond rowCount_ too, so a later Resize that brings them back finds them empty.
    for (Row& r : rows_) {
        r.count = 0;
    }
}

void SparseRowMatrix::TransposeInto(SparseRowMatrix* out) const {
    // out must be a different matrix, because clearing it would wipe the entries read below.
    out->Resize(columnCount_, rowCount_, 4);
    out->Clear();
    for (int i = 0; i < rowCount_; ++i) {
        const Row& r = rows_[i];
        for (int k = 0; k < r.count; ++k) {
            out->AddEntry(r.entries[k].column, i, r.entries[k].value);
        }
    }
}

void SparseRowMatrix::ScaleByW(const Matrix& w) {
    for (int i = 0; i < rowCount_; ++i) {
        Row& r = rows_[i];
        for (int k = 0; k < r.count; ++k) {
            // Works in place, so a second call would apply the weights twice.
            r.entries[k].value *= w[r.entries[k].column];
        }
    }
}

} // namespace qor_scs
