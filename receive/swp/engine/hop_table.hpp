#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vexo {

// One row for each hop. A sweep can have billions of points, so rows take memory only as hops reach them, and
// a false hop index costs no more than a page of them.
template <typename Entry>
class HopTable {
public:
    explicit HopTable(std::size_t row_size, Entry blank = {})
        : row_size_(row_size), page_size_(row_size * (kLeastPageSize / row_size + 1)), blank_(blank) {}

    // The row lasts until the next call.
    std::span<Entry> Row(std::size_t hop) {
        const std::size_t number = hop * row_size_ / page_size_;
        const std::size_t first = hop * row_size_ % page_size_;
        if (pages_.size() <= number) pages_.resize(number + 1);
        std::vector<Entry>& page = pages_[number];
        if (page.size() < first + row_size_) page.resize(first + row_size_, blank_);
        return std::span(page).subspan(first, row_size_);
    }

    // Counts through all rows.
    const Entry& operator[](std::size_t index) const {
        const std::size_t number = index / page_size_;
        const std::size_t place = index % page_size_;
        return number < pages_.size() && place < pages_[number].size() ? pages_[number][place] : blank_;
    }

    void Clear() {
        for (std::vector<Entry>& page : pages_) page.clear();
    }

private:
    static constexpr std::size_t kLeastPageSize = 1 << 14;

    std::size_t row_size_;
    std::size_t page_size_;  // in entries, of whole rows
    Entry blank_;
    std::vector<std::vector<Entry>> pages_;
};

}  // namespace vexo
