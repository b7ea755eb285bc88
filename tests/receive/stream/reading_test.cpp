// What the three modes do alike when they are read.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/harness/allocations.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using namespace std::chrono_literals;

using StreamReading = LinkTest;

TEST_P(StreamReading, BadPacketsGiveTheirCodesAndTheStreamGoesOn) {
    ForEachMode(GetParam(), [](Rig& rig, auto& mode) {
        EditField<std::uint64_t>(rig, 0, kUidField, 1);                        // another instrument's
        EditField(rig, 1, kTypeField, sim::PacketType::kRealTimeAlternative);  // no reader's type
        EditField<std::uint16_t>(rig, 2, kStatusWordField, 0x012F);            // a fault
        EditField<std::uint16_t>(rig, 3, kOverRangeField, 1);                  // overdriven
        ASSERT_EQ(mode.Configure(), RC_Ok);
        for (const int code : {RC_PacketMismatch, RC_PacketMismatch, RC_StatusBit5Set}) {
            EXPECT_EQ(mode.Read(), code);
            EXPECT_EQ(mode.trigger.EventCount, 0);
        }
        EXPECT_EQ(mode.Read(), RC_OverRange);
        EXPECT_EQ(mode.trigger.EventCount, 1);
        EXPECT_EQ(mode.aux.ConditionWord, (std::is_same_v<decltype(mode), Rta&>));
        EXPECT_EQ(mode.Read(), RC_Ok);
    });
}

// Packets of the right length that cannot fill what the configuration announced.
std::vector<PacketEdit> ShortPackets(const Iqs&) {
    return {FieldEdit<std::uint64_t>(kIqSamplesField, 0), FieldEdit<std::uint64_t>(kIqSamplesField, 1),
            FieldEdit<std::uint16_t>(kIqFormatField, IQDataFormat_Int8)};
}

// The power detector and the real-time spectrum count their data by the payload's size in the header.
std::vector<PacketEdit> ShortPackets(const Det&) {
    return {FieldEdit<std::uint64_t>(kDetectorPointsField, 0),
            FieldEdit<std::uint64_t>(kDetectorPointsField, 1), FieldEdit(kPayloadBytesField, 0U)};
}

std::vector<PacketEdit> ShortPackets(const Rta& mode) {
    const RTA_FrameInfo& info = mode.info;
    return {FieldEdit(kPayloadBytesField, info.BytesPerPacket - info.PointsPerLine),  // a line short
            FieldEdit(kLineBinsField, info.PointsPerLine - 2),                        // two points short
            FieldEdit(kPayloadBytesField, 0U)};
}

TEST_P(StreamReading, PacketsThatCannotFillTheConfigurationAreRefused) {
    ForEachMode(GetParam(), [](Rig& rig, auto& mode) {
        ASSERT_EQ(mode.Configure(), RC_Ok);
        std::vector<PacketEdit> edits = ShortPackets(mode);
        edits.push_back(PayloadOf(0));
        for (std::size_t packet = 0; packet < edits.size(); ++packet) {
            rig.Faults().EditPacket(packet, edits[packet]);
        }
        for (std::size_t packet = 0; packet < edits.size(); ++packet) {
            EXPECT_EQ(mode.Read(), RC_PacketMismatch) << packet;
            EXPECT_EQ(mode.trigger.EventCount, 0);
        }
        EXPECT_EQ(mode.Read(), RC_Ok);
        EXPECT_EQ(mode.trigger.EventCount, 1);
    });
}

// A counted acquisition of several packets whose last one brings less than a full packet: its items (IQ
// pairs, points or lines), and the bytes of one.
struct Acquisition {
    std::uint64_t packets;
    std::uint32_t full, left, item_bytes;
};

Acquisition AskForSeveralPackets(Rig&, Iqs& mode) {
    mode.profile.SampleCount = 2 * 16242 + 100;
    EXPECT_EQ(mode.Configure(), RC_Ok);
    return {mode.info.PacketCount, mode.info.SamplesPerPacket, 100, 4};
}

Acquisition AskForSeveralPackets(Rig&, Det& mode) {
    mode.profile.SampleCount = 2 * 16242 + 10;
    EXPECT_EQ(mode.Configure(), RC_Ok);
    return {mode.info.PacketCount, mode.info.PointsPerPacket, 10, 4};
}

// 10 ms are 122 lines of 81.92 us, in packets of 36.
Acquisition AskForSeveralPackets(Rig& rig, Rta& mode) {
    mode.profile.FrameTime = 0.01;
    EXPECT_EQ(mode.Configure(), RC_Ok);
    const RTA_FrameInfo& info = mode.info;
    EXPECT_EQ(Sent<std::uint64_t>(rig, 88), 122U * 8192);
    return {info.PacketsPerFrame, info.LinesPerPacket, 122 - 3 * 36, info.PointsPerLine};
}

// Packets carry no index, so one that is as short as the last is taken for it wherever it comes. One that
// brings fewer items than are left, or more but not a full packet's, cannot be any packet of the acquisition.
TEST_P(StreamReading, TheLastPacketOfSeveralBringsWhatIsLeftAndNoOtherCount) {
    ForEachMode(GetParam(), [](Rig& rig, auto& mode) {
        const Acquisition asked = AskForSeveralPackets(rig, mode);
        ASSERT_EQ(asked.packets, mode.Packets());
        ASSERT_GT(asked.packets, 1U);
        ASSERT_LT(asked.left, asked.full);
        const std::uint64_t last = asked.packets - 1;
        // The first acquisition is as the instrument sends it; each later one has a packet of another count.
        const std::array<std::pair<std::uint64_t, std::uint32_t>, 4> lies{{
            {asked.packets, asked.left - 1},             // the first packet of the second
            {2 * asked.packets + last, asked.left - 1},  // the last of the third
            {3 * asked.packets + last, asked.left + 1},  // the last of the fourth
            {4 * asked.packets, asked.left},             // the first of the fifth, taken for a last one
        }};
        for (const auto& [packet, items] : lies) {
            rig.Faults().EditPacket(packet, PayloadOf(std::size_t{items} * asked.item_bytes));
        }
        for (std::uint64_t packet = 0; packet < 4 * asked.packets + 1; ++packet) {
            const bool refused = std::ranges::any_of(
                lies, [&](const auto& lie) { return lie.first == packet && lie.second != asked.left; });
            EXPECT_EQ(mode.Read(), refused ? RC_PacketMismatch : RC_Ok) << packet;
        }
    });
}

// What a read delivers that the packet's frequency works out: a scale, or the level of code 0.
float Calibrated(const Iqs& mode) {
    return mode.scale;
}

float Calibrated(const Det& mode) {
    return mode.scale;
}

float Calibrated(const Rta& mode) {
    return mode.plot.LevelOffset;
}

constexpr PacketField kFrequencyField = InTrailer(0x24);

// No receiver tunes to 100 GHz, nor to some exahertz. The corrections would be carried out there from the
// ends of their tables, which leaves no number. Data taken a tuning step above the top of the range, or as
// far beyond it as a sweep may go, is read.
TEST_P(StreamReading, PacketsFromWhereNoReceiverTunesAreRefused) {
    const auto check = [link = GetParam()]<typename M>(const char* name) {
        SCOPED_TRACE(name);
        OpenRig rig(link);
        M mode(rig);
        mode.profile.CenterFreq = 1e12;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        const auto top_hz = static_cast<std::uint64_t>(mode.applied.CenterFreq);
        ASSERT_LT(top_hz, 1e12);
        for (const std::uint64_t above_hz : {1'000U, 20'000'000U}) {
            EditField(rig, 0, kFrequencyField, top_hz + above_hz);
            EXPECT_EQ(mode.Read(), RC_Ok) << above_hz;
            EXPECT_TRUE(std::isfinite(Calibrated(mode)));
        }

        mode.profile.CenterFreq = 1e9;
        const std::array<std::uint64_t, 3> lies{top_hz + 20'000'001, 100'000'000'000,
                                                5'089'067'579'928'660'480};
        for (std::size_t packet = 0; packet < lies.size(); ++packet) {
            EditField(rig, packet, kFrequencyField, lies[packet]);
        }
        ASSERT_EQ(mode.Configure(), RC_Ok);
        for (const std::uint64_t lie : lies) {
            mode.trigger = {};
            EXPECT_EQ(mode.Read(), RC_PacketMismatch) << lie;
            EXPECT_EQ(mode.trigger.EventCount, 0);
        }
        // The next good packet is read as usual, and as a second good one is.
        ASSERT_EQ(mode.Read(), RC_Ok);
        const float first = Calibrated(mode);
        EXPECT_TRUE(std::isfinite(first));
        ASSERT_EQ(mode.Read(), RC_Ok);
        EXPECT_EQ(Calibrated(mode), first);
    };
    check.template operator()<Iqs>("IQ stream");
    check.template operator()<Det>("power detector");
    check.template operator()<Rta>("real-time spectrum");
}

TEST_P(StreamReading, BusTriggerGivesOneAcquisition) {
    ForEachMode(GetParam(), [](Rig&, auto& mode) {
        mode.profile.TriggerSource = TriggerSource_Bus;
        mode.profile.BusTimeout = 150;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        for (int trigger = 0; trigger < 2; ++trigger) {
            ASSERT_EQ(IQS_BusTriggerStart(mode.device), RC_Ok);
            EXPECT_EQ(ReadPatiently(mode), RC_Ok);
            EXPECT_EQ(mode.Read(), RC_PacketTimeout);
        }
    });
}

VEXO_TEST_ON_BOTH_LINKS(StreamReading);

// The simulated USB allocates on the reader's thread.
TEST(WarmReading, AllocatesNothing) {
    ForEachMode(Link::kEthernet, [](Rig& rig, auto& mode) {
        rig.Instrument().BeforePacket(4, [](sim::Receiver& receiver) { receiver.SetTemperature(6000); });
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Read(), RC_Ok);
        int failures = 0;
        const auto read = [&] {
            for (int packet = 0; packet < 8; ++packet) failures += mode.Read() != RC_Ok;
        };
        EXPECT_EQ(CountAllocations(read), 0U);
        EXPECT_EQ(failures, 0);
    });
}

// Full packets of zeros of whatever was configured, numbered from 0 by their trigger time stamps.
class NumberedPackets : public sim::PacketSource {
public:
    explicit NumberedPackets(sim::ByteView record)
        : type_(static_cast<sim::PacketType>(record[sim::kOutputKindOffset])),
          payload_(sim::Get<std::uint32_t>(record, kPayloadBytesOffset)),
          items_(sim::Get<std::uint64_t>(record, kAcquisitionItemsOffset)),
          format_(record[kIqFormatOffset]),
          line_bins_(sim::Get<std::uint32_t>(record, kValidBinsOffset)),
          cell_width_(sim::Get<std::uint32_t>(record, kCellWidthOffset)) {}

    std::optional<sim::Packet> Next() override {
        sim::Packet packet{
            .type = type_, .payload = sim::Bytes(payload_), .event_list = {.time_stamp = next_++}};
        if (type_ == sim::PacketType::kIq) {
            packet.SetField(kIqFormatField.offset, std::uint16_t{format_});
            packet.SetField(kIqSamplesField.offset, items_);
        } else if (type_ == sim::PacketType::kDetector) {
            packet.SetField(kDetectorPointsField.offset, items_);
        } else {
            packet.SetField(kLineBinsField.offset, line_bins_);
            packet.SetField(kLineCellWidthField.offset, cell_width_);
        }
        return packet;
    }

private:
    // Of the receiver record.
    static constexpr std::size_t kAcquisitionItemsOffset = 88;
    static constexpr std::size_t kPayloadBytesOffset = 132;
    static constexpr std::size_t kIqFormatOffset = 140;
    static constexpr std::size_t kValidBinsOffset = 156;
    static constexpr std::size_t kCellWidthOffset = 164;

    sim::PacketType type_;
    std::uint32_t payload_;
    std::uint64_t items_;
    std::uint8_t format_;
    std::uint32_t line_bins_;
    std::uint32_t cell_width_;
    std::uint64_t next_ = 0;
};

class EthernetStream : public testing::TestWithParam<TriggerMode> {
protected:
    void SetUp() override {
        rig_.Instrument().ReplaceSource(
            [](sim::ByteView record) { return std::make_unique<NumberedPackets>(record); });
        iqs_.profile.SampleCount = det_.profile.SampleCount = 80'000;
        rta_.profile.FrameTime = 0.01;
    }

    // After every so many reads the instrument gets time to run ahead, and then something else to answer.
    void ExpectNoGap(auto& mode, std::uint64_t packets, std::uint64_t interrupt_every) {
        mode.profile.TriggerMode = GetParam();
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Packets() > 1, GetParam() == TriggerMode_Counted);
        for (std::uint64_t number = 0; number < packets; ++number) {
            ASSERT_EQ(mode.Read(), RC_Ok);
            ASSERT_EQ(mode.trigger.TimeStamp, number);
            if (number % interrupt_every != 0) continue;
            std::this_thread::sleep_for(1ms);
            DeviceState state;
            ASSERT_EQ(number % 2 == 0 ? Device_QueryDeviceState_Realtime(mode.device, &state)
                                      : IQS_BusTriggerStart(mode.device),
                      RC_Ok);
        }
    }

    OpenRig rig_{Link::kEthernet, kDefaultModel, {.tcp = {.frames_ahead = 8}}};
    Iqs iqs_{rig_};
    Det det_{rig_};
    Rta rta_{rig_};
};

TEST_P(EthernetStream, LosesNoPacketToOtherCommandsOrToAChangeOfMode) {
    // Counted acquisitions have five packets, so each mode is left in the middle of one.
    for (const std::uint64_t interrupt_every : {1, 3, 7}) {
        SCOPED_TRACE(interrupt_every);
        ExpectNoGap(iqs_, 23, interrupt_every);
        ExpectNoGap(rta_, 22, interrupt_every);
        ExpectNoGap(det_, 21, interrupt_every);
    }
}

TEST_P(EthernetStream, AsksOnceForEachAcquisition) {
    ExpectNoGap(iqs_, 11, 3);
    const auto requests = std::ranges::count(
        rig_.Log().Summary(), GetParam() == TriggerMode_Counted ? "packet request 5" : "packet request 0");
    EXPECT_EQ(requests, GetParam() == TriggerMode_Counted ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(, EthernetStream, testing::Values(TriggerMode_Counted, TriggerMode_Continuous));

}  // namespace
}  // namespace vexo::test
