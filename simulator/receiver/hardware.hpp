#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/identity.hpp"
#include "simulator/receiver/scene.hpp"

namespace vexo::sim {

// The flags of a band, which are also the upper bytes of a packet's band and path word.
struct BandFlags {
    static constexpr std::uint32_t kDirectPath = 3;
    static constexpr std::uint32_t kMirrorsA = 1U << 27;
    static constexpr std::uint32_t kUpperIf = 1U << 28;
    static constexpr std::uint32_t kMirrorsB = 1U << 29;

    std::uint32_t word = 0;

    static constexpr BandFlags Of(std::uint32_t path, std::uint32_t mixer, std::uint32_t others = 0) {
        return {path << 8 | mixer << 24 | others};
    }
    std::uint32_t Path() const { return word >> 8 & 0xFF; }
    std::uint32_t Mixer() const { return word >> 24 & 7; }  // 0: the IF gain does not count towards the level
    std::uint32_t FilterKey() const { return Path() * 8 + Mixer(); }
    bool Direct() const { return Path() == kDirectPath; }  // no IF filters and no IF amplifier

    // Which of the two standard group-A filters the path goes through.
    std::size_t StandardFilter() const { return Path() == 0 || Path() == 2 ? 0 : 1; }
};

struct Band {
    double start_hz = 0;  // the calibrated range, which overlaps the neighbours'
    double stop_hz = 0;
    double bound_hz = 0;  // where the next band takes over
    BandFlags flags;
};

struct GainState {
    std::size_t steps = 0;
    double step_db = 0;
    double top_db = 0;  // the nominal gain at step 0
};

// The position of every switch and attenuator between the connector and the converter.
struct Route {
    std::size_t band = 0;
    std::size_t gain_state = 0;
    std::size_t gain_step = 0;
    std::size_t if_row = 0;  // also chooses the group-B filter
    std::size_t if_column = 0;
};

// The generations of the IF board, each with its own form of calibration file.
enum class IfBoard {
    kOriginal,  // format version 0
    kStandard,  // version 1, with the filters' temperature slopes
    kExtended,  // version 1, and a group-A filter for every band, which old firmware cannot use
};

struct HardwareOptions {
    IfBoard if_board = IfBoard::kStandard;
    bool band_gap = false;  // nothing is received between 2.9 and 3.2 GHz
};

// Where the IF filters are looked up: 2048 points across the undecimated bandwidth, before mirroring.
inline constexpr std::size_t kIfPoints = 2048;
inline constexpr double kIfCentre = 1024;

struct IfPosition {
    double group_a = 0;
    double group_b = 0;
};

// The true response of the analogue hardware. All gains are in dB and all temperatures in 0.01 °C.
//
// What a host takes from the nearest calibration temperature changes in steps here too, so that a correct
// host is exact at every temperature and a wrong choice is never hidden.
class Hardware {
public:
    static constexpr std::size_t kGainStates = 2;
    static constexpr std::size_t kIfRows = 2;
    static constexpr std::size_t kIfColumns = 6;
    static constexpr std::size_t kStandardFilters = 2;
    static constexpr std::size_t kExtendedFilters = 4;
    static constexpr double kImbalanceStepHz = 500e6;
    static constexpr std::array<int, 4> kDriftTemperatures{-2000, 1000, 4000, 7000};
    static constexpr std::array<int, 3> kIfGainTemperatures{0, 2500, 5000};
    static constexpr std::array<int, 2> kGroupATemperatures{-1000, 3000};  // both groups change at 10 °C
    static constexpr std::array<int, 2> kGroupBTemperatures{-1500, 3500};
    static constexpr std::array<int, 2> kImbalanceTemperatures{1500, 4500};

    Hardware(const Identity& identity, const HardwareOptions& options);

    const Identity& Id() const { return identity_; }
    IfBoard Board() const { return if_board_; }
    const std::vector<Band>& Bands() const { return bands_; }

    bool Hears(double frequency_hz) const;

    static GainState Gain(std::size_t gain_state, std::size_t band);

    // From dBm at the connector to the level that the instrument's FFT reports, IF stages apart.
    double RfGain(const Route& route, double frequency_hz, int temperature) const;
    double RfRipple(const Route& route, double frequency_hz) const;  // the part that only a fine grid shows

    static double IfGain(std::size_t row, std::size_t column, int temperature);
    static double GroupAGain(std::size_t filter, double point, int temperature);
    static double GroupBGain(std::size_t filter, double point, int temperature);
    int GroupBSlope(std::size_t filter) const;  // points that the response moves in 10 °C
    IfPosition LocateInIf(BandFlags flags, double offset_hz, bool decimating, double group_b_shift) const;
    double IfFilterGain(const Route& route, double offset_hz, bool decimating, int temperature) const;

    IqImbalance Imbalance(double frequency_hz, int temperature) const;

private:
    double PlaceInBand(std::size_t band, double frequency_hz) const;

    Identity identity_;
    IfBoard if_board_;
    std::vector<Band> bands_;
};

}  // namespace vexo::sim
