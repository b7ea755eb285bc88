#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/calibration/vna_table.hpp"
#include "vexo/vna.h"

namespace vexo {

// What turns the analyser's raw ratios into true ones. All of it goes by the index of a point, and
// outlives a change of grid.
class VnaCorrection {
public:
    VnaCorrection() = default;
    explicit VnaCorrection(VnaCalData files);

    // A number that is no VNA_Standard is ignored.
    void StoreStandard(std::uint32_t standard, std::size_t index, std::complex<double> raw);

    // Replaces the terms of the sweep's points with those of the standards stored so far.
    void ComputeTerms(const VNA_Info& sweep);

    // Terms that came before any grid take their kit values from whichever is configured.
    void NoteGrid(const VNA_Info& sweep);

    // The raw ratio where there are no terms.
    std::complex<double> Apply(std::complex<double> raw, std::size_t index, std::uint32_t mode) const;

    // Each changes nothing if it fails, and says why on standard error.
    [[nodiscard]] bool Save(const std::filesystem::path& path) const;
    [[nodiscard]] bool Load(const std::filesystem::path& path, const VNA_Info& sweep);

private:
    void VNA_ResampleCalibration(const VNA_Info& sweep);

    VnaCalTable kit_;  // on its own grid
    std::vector<VnaCalRow> kit_on_grid_;
    std::vector<VnaCalRow> standards_;
    VnaCalTable terms_;
    // Whether each grid configured resamples the kit. So it is while the terms belong to no grid: those of
    // the open, or loaded before any configuration. Terms computed here, or loaded while a grid was
    // configured, belong to that grid, and the kit stays resampled onto it, point for point with them.
    bool kit_follows_grid_ = true;
};

}  // namespace vexo
