// General sparse matrix kept as per-row lists of (column, value) entries in ascending column order; the
// Gauss-Seidel solver's work storage. Row storage only grows; used on the thread that runs the solver.
#pragma once

#include <memory>
#include <vector>

#include "scs/matrix.h"

namespace qor_scs {

class SparseRowMatrix {
public:
    struct Entry {
        int column;
        double value;
    };

    // Rows that exist are kept (their storage too); new rows start with the given entry capacity. Fewer rows
    // only lower the row count.
    void Resize(int rows, int columns, int initialRowCapacity);
    // Appends an entry; callers append columns in ascending order. A full row grows to 2 x capacity + 1.
    void AddEntry(int row, int column, double value) {
        Row& r = rows_[row];
        if (r.count == r.capacity) {
            Grow(&r);
        }
        r.entries[r.count++] = Entry{column, value};
    }
    // Every row's entry count becomes 0; storage is kept.
    void Clear();
    // out gets (column, row) for every entry, rows visited in order, so out's rows stay ascending.
    void TransposeInto(SparseRowMatrix* out) const;
    // Sum of value x x[column] over the row's entries.
    double RowTimesColumn(int row, const Matrix& x) const {
        const Row& r = rows_[row];
        double sum = 0.0;
        for (int k = 0; k < r.count; ++k) {
            sum += r.entries[k].value * x[r.entries[k].column];
        }
        return sum;
    }
    // Every entry's value x w[its column].
    void ScaleByW(const Matrix& w);
    // Dot product of row a of this matrix and row b of other, merging the two ascending column lists.
    double RowDot(int a, const SparseRowMatrix& other, int b) const {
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

    int RowCount() const { return rowCount_; }
    int ColumnCount() const { return columnCount_; }
    int EntryCount(int row) const { return rows_[row].count; }
    const Entry* RowEntries(int row) const { return rows_[row].entries.get(); }

private:
    struct Row {
        int capacity = 0;
        int count = 0;
        std::unique_ptr<Entry[]> entries;
    };
    static void Grow(Row* row); // to 2 x capacity + 1, keeping the entries

    std::vector<Row> rows_; // allocated rows; the first rowCount_ are in use
    int rowCount_ = 0;
    int columnCount_ = 0;
};

} // namespace qor_scs
