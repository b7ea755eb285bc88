#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vexo {

// One row for each hop. A sweep can have billions of points, so rows take memory only as hops reach them.
template <typename Entry>
class HopTable {
public:
    explicit HopTable(std::size_t row_size, Entry blank = {}) : row_size_(row_size), blank_(blank) {}

    // The row lasts until the next call.
    std::span<Entry> Row(std::size_t hop) {
        const std::size_t end = (hop + 1) * row_size_;
        if (entries_.size() < end) entries_.resize(end, blank_);
        return std::span(entries_).subspan(hop * row_size_, row_size_);
    }

    // Counts through all rows.
    const Entry& operator[](std::size_t index) const {
        return index < entries_.size() ? entries_[index] : blank_;
    }

    void Clear() { entries_.clear(); }

private:
    std::size_t row_size_;
    Entry blank_;
    std::vector<Entry> entries_;
};

}  // namespace vexo
