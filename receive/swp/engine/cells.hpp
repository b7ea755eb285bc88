#pragma once

#include <cstdint>
#include <optional>

namespace vexo {

// The neighbouring FFT bins that a sweep detector takes at a time.
struct Cell {
    std::uint32_t Middle() const { return first + width / 2; }
    std::uint32_t End() const { return first + width; }
    // Of a position counted from the cell's first bin, as an instrument reports it. One at the width or
    // beyond would be in a later cell.
    bool Holds(std::uint32_t position) const { return position < width; }

    std::uint32_t first;
    std::uint32_t width;
};

// How a hop's bins fall into cells. All are equally wide, except that the last cell of each half of the hop
// takes up half of what is left over.
class CellLayout {
public:
    // Nothing if the cells do not fit into the bins, or if any is narrower than `least_width`.
    static std::optional<CellLayout> Of(std::uint32_t bins, std::uint32_t cells, std::uint32_t width,
                                        std::uint32_t least_width) {
        if (width < least_width) return std::nullopt;
        if (cells <= 2) {
            if (std::uint64_t{cells} * width > bins) return std::nullopt;
            return CellLayout(cells, width, width);
        }
        const std::uint64_t inner_bins = std::uint64_t{cells - 2} * width;
        if (inner_bins + 2 * least_width > bins) return std::nullopt;
        return CellLayout(cells, width, static_cast<std::uint32_t>(bins - inner_bins) / 2);
    }

    // Calls `visit` with each cell's number and the cell, from the lowest frequency up.
    void ForEach(auto&& visit) const {
        Cell cell{};
        for (std::uint32_t number = 0; number < count_; ++number) {
            const bool ends_half = number + 1 == count_ / 2 || number + 1 == count_;
            cell = {cell.End(), ends_half ? edge_width_ : width_};
            visit(number, cell);
        }
    }

private:
    CellLayout(std::uint32_t count, std::uint32_t width, std::uint32_t edge_width)
        : count_(count), width_(width), edge_width_(edge_width) {}

    std::uint32_t count_;
    std::uint32_t width_;
    std::uint32_t edge_width_;
};

}  // namespace vexo
