#pragma once
// Owners of SQLite's own results, for the store's sources and for tests that read the
// library file directly.
#include <sqlite3.h>
#include <utility>

// sqlite3_mprintf result; freed with sqlite3_free.
class SqlText {
public:
    SqlText() = default;
    explicit SqlText(char* text) : text_(text) {}
    virtual ~SqlText() { sqlite3_free(text_); }
    SqlText(const SqlText&) = delete;
    SqlText& operator=(const SqlText&) = delete;
    SqlText(SqlText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    SqlText& operator=(SqlText&& other) noexcept {
        if (this != &other) {
            sqlite3_free(text_);
            text_ = std::exchange(other.text_, nullptr);
        }
        return *this;
    }
    const char* Get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }

private:
    char* text_ = nullptr;
};

// sqlite3_get_table result; freed with sqlite3_free_table.
class SqlTable {
public:
    SqlTable() = default;
    virtual ~SqlTable() { Reset(); }
    SqlTable(const SqlTable&) = delete;
    SqlTable& operator=(const SqlTable&) = delete;
    char*** PutCells() {
        Reset();
        return &cells_;
    }
    int* PutRows() { return &rows_; }
    int* PutColumns() { return &columns_; }
    int Rows() const { return cells_ ? rows_ : 0; }
    int Columns() const { return cells_ ? columns_ : 0; }
    // row 0 is the first data row; the header row is skipped.
    const char* Cell(int row, int column) const { return cells_[(row + 1) * columns_ + column]; }
    void Reset() {
        if (cells_) sqlite3_free_table(cells_);
        cells_ = nullptr;
        rows_ = columns_ = 0;
    }

private:
    char** cells_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};
