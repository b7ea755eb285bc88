/*
 * Opens a simulated instrument directly, with calibration parsed from generated text. The
 * constructor links the core to its peer, makes contact, and only then loads calibration, because
 * loading reads the traits and temperature held in the core. Parsed calibration is kept for each
 * unit for the life of the process, and a packet buffer passes from one device to the next.
 */
#include "fuzz/harness/device.hpp"

#include "core/calibration/if_download.hpp"
#include "core/calibration/if_file.hpp"
#include "core/calibration/iq_imbalance.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/device/bring_up.hpp"
#include "core/device/receiver_control.hpp"
#include "core/device/table_download.hpp"
#include "fuzz/harness/target.hpp"
#include "simulator/receiver/cal_files.hpp"
#include "simulator/transmitter/cal_files.hpp"

namespace vexo::fuzz {
namespace {

struct Build {
    sim::Identity identity;
    sim::HardwareOptions options = {};
};

constexpr std::uint16_t kAllOptionsFitted = 0x0503;
constexpr std::uint32_t kOldFirmware = 0x3702;

// Indexed by Unit, so the entries must stay in the order of that enumeration.
constexpr std::array<Build, kUnitCount> kBuilds{{
    {{.model = 60}},
    {{.model = 23, .hardware_version = kAllOptionsFitted}, {sim::IfBoard::kExtended, /*band_gap=*/true}},
    {{.model = 12, .mcu_version = kOldFirmware, .fpga_version = kOldFirmware}, {sim::IfBoard::kOriginal}},
    {{.model = 54}},
    {{.model = 55}},
    {{.model = 33}},
    {{.model = 80}},
}};

// All that opening gets from a unit's files.
struct Loaded {
    // Transmitter levels come first because a unit without a receiver returns right after them.
    Loaded(const sim::Hardware& hardware, const DeviceCore& core) {
        if (core.traits.transmitter.has_level_calibration) levels = ParseTxLevelFile(sim::TxLevelCalText());
        if (!core.traits.receiver.fitted) return;
        receiver = ParseRfCalFile(sim::RfCalText(hardware));
        // Works on the `receiver` that the line above assigned as a whole, so swapping the two
        // would discard its results.
        ParseIfCalFile(sim::IfCalText(hardware), IfCalOptionsOf(core.traits), receiver);
        if (core.traits.receiver.corrects_iq) receiver.iq = ParseIqCalFile(sim::IqCalText(hardware));
        download = PlanIfDownload(receiver.ifa, core.state.Temperature);
        // Keeps the plan's state with the calibration, so that the core's copy matches the tables
        // that PrepareReceiver sends.
        receiver.if_download = download.state;
    }

    ReceiverCalibration receiver;
    IfDownload download;
    TxlCalData levels = BuiltInTxLevels();
};

// The boot report is needed only by the calls themselves and is dropped here.
Status EstablishContact(DeviceCore& core) {
    BootInfo report{};
    VEXO_TRY(PowerOn(core, report));
    VEXO_TRY(Identify(core, report));
    return RefreshDeviceState(core);
}

Status PrepareReceiver(DeviceCore& core, const Loaded& loaded) {
    // Fixed times of 10 microseconds give each device the same host timings, whatever machine it
    // runs on.
    constexpr double kHostJobS = 1e-5;
    core.timings.fft_s.fill(kHostJobS);
    core.timings.decimation_s.fill(kHostJobS);
    core.timings.mixer_s = core.timings.filter_s = kHostJobS;

    core.calibration = loaded.receiver;
    // Derived from the calibration, so it has to follow the assignment above.
    core.limits = Device_InitProfileLimits(core.traits, core.calibration);
    for (const auto& [instruction, table] : loaded.download.transfers) {
        VEXO_TRY(SendRxInstruction_MultiPackets96(core.bus, instruction, table));
    }
    return SendStrategies(core, [](auto) {});
}

// Handed from one device to the next, because it is large enough to cost a round of page faults.
std::vector<std::uint8_t> spare_packet_buffer;

}  // namespace

sim::Hardware HardwareOf(Unit unit) {
    return {kBuilds[unit].identity, kBuilds[unit].options};
}

Device::Device(Unit unit, std::unique_ptr<Transport> (&connect)(Peer&))
    : peer{sim::Instrument(kBuilds[unit].identity, kBuilds[unit].options)} {
    peer.instrument.Log().SetRecording(false);
    peer.instrument.SetScene({.tones = {{1.0001e9, -30}}, .pulse_period_s = 1e-3});

    DeviceCore& core = object.core;
    // Takes the spare buffer and leaves the core's own in its place. The destructor swaps it back;
    // without that the next device would start with a small one.
    core.bus.packet_buffer.swap(spare_packet_buffer);
    core.bus.transport = connect(peer);
    Expect(EstablishContact(core) == RC_Ok, "the instrument does not answer");

    static std::array<std::optional<Loaded>, kUnitCount> loaded;
    // Only the first device of a unit pays for parsing. Later ones reuse its result, including the
    // download planned at that first device's temperature, so calibration must depend on nothing
    // but the unit.
    if (!loaded[unit]) loaded[unit].emplace(peer.instrument.Response(), core);
    object.sig.levels = loaded[unit]->levels;
    // A unit with no receiver skips the preparation and counts as ready.
    Expect(!core.traits.receiver.fitted || PrepareReceiver(core, *loaded[unit]) == RC_Ok,
           "the instrument refuses its tables");
}

Device::~Device() {
    object.core.bus.packet_buffer.swap(spare_packet_buffer);
}

}  // namespace vexo::fuzz
