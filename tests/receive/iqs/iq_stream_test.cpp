#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/harness/guarded_block.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

class IqStream : public ModeTest<Iqs> {
protected:
    IQStream stream_{};
};

TEST_F(IqStream, DefaultProfileSendsThisRecord) {
    mode_.profile.TriggerSource = TriggerSource_Bus;
    mode_.info.Reserved = 77;
    ASSERT_EQ(mode_.Configure(), RC_Ok);

    sim::Bytes expected(sim::kRxRecordBytes);
    const auto put = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        std::ranges::copy(bytes, expected.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(15, {2, 0, 0xFF, 1, 0, 0xFD, 0, 2, 0, 0, 2, 0xFF, 0});  // gain state 1 at -3 dB
    put(64, {5, 0, 0, 0, 1, 0, 0, 1});
    put(140, {0, 3, 1, 0});
    sim::Put<std::int64_t>(expected, 32, 1'000'000'000);
    sim::Put<std::uint32_t>(expected, 76, 20'000'000);
    sim::Put<std::uint32_t>(expected, 80, 100'000'000);
    sim::Put<std::uint16_t>(expected, 84, 25);
    sim::Put<std::uint64_t>(expected, 88, 4096);
    sim::Put<std::uint64_t>(expected, 104, 10'000'000'000);
    sim::Put<std::uint32_t>(expected, 116, 1);
    sim::Put<std::int64_t>(expected, 120, 200'000'000);
    sim::Put<std::uint32_t>(expected, 128, 32768);
    sim::Put<std::uint32_t>(expected, 132, 16384);
    // As the open left them.
    sim::Put(expected, 40, std::int64_t{300'000'000});
    sim::Put(expected, 48, std::int64_t{6'000'000'000});
    sim::Put(expected, 56, std::int64_t{10'000'000});
    put(152, {0x20, 3, 0, 0, 16, 0, 0, 0, 50, 0, 0, 0, 3, 0, 0, 0, 0, 8});
    EXPECT_THAT(rig_.Log().LastSent(sim::kConfigureRx), testing::ElementsAreArray(expected));

    const IQS_StreamInfo& info = mode_.info;
    EXPECT_EQ(std::tuple(info.SampleRate, info.Bandwidth), std::tuple(100e6, 80e6));
    EXPECT_EQ(std::tuple(info.GainCode, info.Reserved), std::tuple(0x01000101U, 77U));
}

TEST_F(IqStream, SizesFollowTheCountAndTheFormat) {
    struct Case {
        std::uint32_t mode, format;
        std::uint64_t asked;
        std::uint32_t transfer_kb, read_bytes;
        std::uint64_t packets, total;
        std::uint32_t samples, bytes;
    };
    constexpr std::uint64_t kMost = 0x1999999999999999;
    constexpr Case kCases[] = {
        {0, 0, 0, 1, 1024, 1, 32, 32, 128},
        {0, 0, 114, 1, 1024, 1, 114, 114, 456},
        {0, 0, 115, 2, 2048, 1, 115, 115, 460},
        {0, 1, 114, 1, 2048, 1, 114, 114, 912},
        {0, 2, 4097, 16, 16384, 1, 4096, 4096, 8192},
        {0, 0, 16242, 16, 65536, 1, 16242, 16242, 64968},
        {0, 0, 16243, 16, 65536, 2, 16243, 16242, 64968},
        {0, 1, UINT64_MAX, 16, 65536, kMost / 8121 + 1, kMost, 8121, 64968},
        {1, 2, 32, 16, 65536, 1, 0, 32484, 64968},
    };
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.asked);
        mode_.profile.TriggerMode = each.mode;
        mode_.profile.DataFormat = each.format;
        mode_.profile.SampleCount = each.asked;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        const IQS_StreamInfo& info = mode_.info;
        EXPECT_EQ(rig_.Instrument().CurrentSettings().transfer_size_kb, each.transfer_kb);
        EXPECT_EQ(Sent<std::uint32_t>(rig_, 128), each.read_bytes);
        EXPECT_EQ(std::tuple(info.PacketCount, info.TotalSamples), std::tuple(each.packets, each.total));
        EXPECT_EQ(std::tuple(info.SamplesPerPacket, info.BytesPerPacket),
                  std::tuple(each.samples, each.bytes));
        EXPECT_EQ(mode_.applied.Decimation, each.format == IQDataFormat_Int32 ? 2U : 1U);

        ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
        EXPECT_EQ(stream_.StreamInfo.SamplesPerPacket, each.samples);
        EXPECT_EQ(stream_.Profile.DataFormat, each.format);
    }
}

TEST_F(IqStream, TimeoutCoversOnePacketAndTicksFollowTheReferenceClock) {
    mode_.profile.Decimation = 4096;
    mode_.profile.BusTimeout = 100;
    mode_.profile.RefClockFreq = 20e6;
    mode_.profile.TriggerDelay = 1e-3;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    EXPECT_EQ(rig_.Instrument().CurrentSettings().rx_timeout_ms, 168U);  // 4096 samples at 24.4 kS/s
    EXPECT_EQ(Sent<std::uint32_t>(rig_, 72), 200'000U);
}

TEST_F(IqStream, RecordIsRefreshedAfterAConfigurationOrWhenItIsAnotherStreams) {
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
    EXPECT_EQ(stream_.DeviceInfo.UID, rig_.Instrument().Id().uid);
    EXPECT_EQ(stream_.DeviceState.Frequency, 1'000'000'000U);

    stream_.Profile.BusTimeout = 1;
    ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
    EXPECT_EQ(stream_.Profile.BusTimeout, 1U);
    stream_.Profile.CenterFreq = NAN;
    ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
    EXPECT_EQ(stream_.Profile.BusTimeout, 2000U);

    // A read through another function must not use the news up.
    mode_.profile.DataFormat = IQDataFormat_Int8;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    std::vector<std::uint8_t> block(mode_.info.BytesPerPacket);
    ASSERT_EQ(IQS_GetIQStream_Data(mode_.device, block.data()), RC_Ok);
    ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
    EXPECT_EQ(stream_.Profile.DataFormat, IQDataFormat_Int8);
}

TEST_F(IqStream, OverRangeDeliversSamplesButNoState) {
    rig_.PlayTone(1e9, 5);
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    EXPECT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_OverRange);
    EXPECT_NEAR(stream_.PeakPower, 5, 0.1);
    EXPECT_EQ(stream_.StreamInfo.SamplesPerPacket, 4096U);
    EXPECT_EQ(stream_.DeviceInfo.UID, 0U);
}

// A block of zeros has no peak power whose logarithm exists: it reads as a peak of 1 does, in each format.
// An int32 packet counts its peak in units of 2^31.
TEST_F(IqStream, APeakOf0HasTheLevelOf1) {
    constexpr PacketField kIqPeakField = InTrailer(0x44);
    for (const std::uint32_t format : {IQDataFormat_Int16, IQDataFormat_Int32, IQDataFormat_Int8}) {
        SCOPED_TRACE(format);
        mode_.profile.DataFormat = format;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        EditField(rig_, 0, kIqPeakField, 0U);
        EditField(rig_, 1, kIqPeakField, 1U);
        const double unit = format == IQDataFormat_Int32 ? 0x1p31 : 1;
        for (int packet = 0; packet < 2; ++packet) {
            ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream_), RC_Ok);
            const double scale = stream_.SampleScale;
            EXPECT_NEAR(stream_.PeakPower, 10 * std::log10(20 * unit * scale * scale), 1e-4) << packet;
        }
    }
}

// Byte i of every payload, never the untouched one.
std::uint8_t PatternByte(std::size_t i) {
    return static_cast<std::uint8_t>(1 + i % 199);
}

void FillWithPattern(sim::Bytes& packet) {
    for (std::size_t i = sim::kHeaderBytes; i < packet.size() - sim::kTrailerBytes; ++i) {
        packet[i] = PatternByte(i - sim::kHeaderBytes);
    }
}

using IqCopy = OpenDeviceTest;

// The copy takes 4 bytes a sample, the size of an int16 pair, whatever the format, and never more than the
// block holds: all of an int16 or int8 block, and the first half of an int32 one. A host keeps 4 bytes for
// each of the configuration's SamplesPerPacket, or its BytesPerPacket where that is fewer. A packet holds
// 64968 bytes of samples: 16242 int16 pairs, 8121 int32 pairs or 32484 int8 pairs. A request for 100 pairs
// more than that fills one packet and leaves 100 pairs to the last.
TEST_P(IqCopy, StaysWithinTheRoomOfFourBytesASampleInEveryFormat) {
    struct Case {
        std::uint32_t format, mode;
        std::uint64_t asked;
        std::size_t room, first, second;  // bytes copied of the first packet and of the next
    };
    constexpr Case kCases[] = {
        {IQDataFormat_Int16, TriggerMode_Counted, 4096, 16384, 16384, 16384},
        {IQDataFormat_Int32, TriggerMode_Counted, 4096, 16384, 16384, 16384},
        {IQDataFormat_Int8, TriggerMode_Counted, 4096, 8192, 8192, 8192},
        {IQDataFormat_Int16, TriggerMode_Counted, 16242 + 100, 64968, 64968, 400},
        {IQDataFormat_Int32, TriggerMode_Counted, 8121 + 100, 32484, 32484, 400},
        {IQDataFormat_Int8, TriggerMode_Counted, 32484 + 100, 64968, 64968, 200},
        {IQDataFormat_Int32, TriggerMode_Continuous, 4096, 32484, 32484, 32484},
        // A format that the stream does not have is sent as int8.
        {IQDataFormat_Float, TriggerMode_Counted, 4096, 8192, 8192, 8192},
    };
    Iqs iqs(rig_);
    for (const Case& each : kCases) {
        SCOPED_TRACE(testing::Message() << "format " << each.format << ", " << each.asked << " pairs");
        iqs.profile.DataFormat = each.format;
        iqs.profile.TriggerMode = each.mode;
        iqs.profile.SampleCount = each.asked;
        ASSERT_EQ(iqs.Configure(), RC_Ok);
        const IQS_StreamInfo& info = iqs.info;
        ASSERT_EQ(std::min<std::size_t>(4 * info.SamplesPerPacket, info.BytesPerPacket), each.room);

        rig_.Faults().Clear();
        rig_.Faults().EditPacket(0, FillWithPattern);
        rig_.Faults().EditPacket(1, FillWithPattern);
        GuardedBlock block(each.room);
        for (const std::size_t copied : {each.first, each.second}) {
            block.Clear();
            ASSERT_EQ(IQS_GetIQStream_Data(iqs.device, block.Data()), RC_Ok);
            EXPECT_TRUE(block.GuardIsIntact());
            const auto room = block.Room();
            for (std::size_t i = 0; i < room.size(); ++i) {
                const std::uint8_t expected = i < copied ? PatternByte(i) : GuardedBlock::kUntouched;
                ASSERT_EQ(room[i], expected) << "byte " << i << " of " << copied;
            }
        }
    }
}

VEXO_TEST_ON_BOTH_LINKS(IqCopy);

// Each read delivers its block in place, whole, for the copy to be judged against. A packet whose status
// word shows a fault is copied from no more than one that reads.
TEST_F(IqStream, CopyIsMadeAlsoOverRangeAndNotOfAFault) {
    mode_.profile.SampleCount = 100;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    rig_.Faults().EditPacket(0, [](sim::Bytes& packet) {
        FillWithPattern(packet);
        SetField<std::uint16_t>(packet, kOverRangeField, 1);
    });
    EditField<std::uint16_t>(rig_, 1, kStatusWordField, 0);
    GuardedBlock block(400);
    EXPECT_EQ(IQS_GetIQStream_Data(mode_.device, block.Data()), RC_OverRange);
    EXPECT_EQ(block.Room()[399], PatternByte(399));
    block.Clear();
    EXPECT_EQ(IQS_GetIQStream_Data(mode_.device, block.Data()), RC_StatusBit0Clear);
    EXPECT_EQ(std::ranges::count(block.Room(), GuardedBlock::kUntouched), 400);
    EXPECT_TRUE(block.GuardIsIntact());
}

// Packets of the right length whose block is not the one configured: 100 int16 pairs.
class IqBlocks : public OpenDeviceTest {
protected:
    void SetUp() override {
        mode_.profile.SampleCount = 100;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
    }

    // Each reader refuses each lie, writes nothing of the block then, and reads the good packet after it.
    void ExpectRefused(const std::function<std::int32_t()>& read) {
        const std::vector<PacketEdit> lies{FieldEdit<std::uint64_t>(kIqSamplesField, 0),
                                           FieldEdit<std::uint64_t>(kIqSamplesField, 1),
                                           FieldEdit<std::uint64_t>(kIqSamplesField, 99),
                                           FieldEdit<std::uint16_t>(kIqFormatField, IQDataFormat_Int8),
                                           FieldEdit<std::uint16_t>(kIqFormatField, IQDataFormat_Int32),
                                           PayloadOf(0),
                                           PayloadOf(396)};
        for (std::size_t packet = 0; packet < lies.size(); ++packet) {
            rig_.Faults().EditPacket(packet, lies[packet]);
        }
        // The samples that a packet brings are told by its length; the header's payload count is not read.
        EditField(rig_, lies.size(), kPayloadBytesField, 0U);
        for (std::size_t packet = 0; packet < lies.size(); ++packet) {
            block_.assign(400, 0xEE);
            EXPECT_EQ(read(), RC_PacketMismatch) << packet;
            EXPECT_EQ(std::ranges::count(block_, 0xEE), 400) << packet;
        }
        EXPECT_EQ(read(), RC_Ok);
    }

    Iqs mode_{rig_};
    std::vector<std::uint8_t> block_;
};

TEST_P(IqBlocks, AreRefusedByTheCopy) {
    ExpectRefused([&] { return IQS_GetIQStream_Data(mode_.device, block_.data()); });
    EXPECT_LT(std::ranges::count(block_, 0xEE), 400);
}

TEST_P(IqBlocks, AreRefusedByTheRecordAndTheLooseReader) {
    IQStream stream{};
    ExpectRefused([&] { return IQS_GetIQStream_PM1(mode_.device, &stream); });
    EXPECT_EQ(stream.StreamInfo.SamplesPerPacket, 100U);
    ExpectRefused([&] { return mode_.Read(); });
}

// 16242 int16 pairs fill a packet of 64 KiB. A packet that counts another acquisition than the one
// configured, larger or smaller, is refused, so the record keeps the configured counts; a packet of a
// continuous stream counts its own samples.
TEST_P(IqBlocks, MustCountTheConfiguredAcquisition) {
    constexpr std::uint64_t kFull = 16242;
    struct Case {
        std::uint32_t mode;
        std::uint64_t asked, packets, total, lie, read_total;
    };
    constexpr Case kCases[] = {
        {TriggerMode_Counted, 3 * kFull, 3, 3 * kFull, 4 * kFull, 3 * kFull},
        {TriggerMode_Counted, 3 * kFull, 3, 3 * kFull, 3 * kFull - 1, 3 * kFull},
        {TriggerMode_Continuous, 100, 1, 0, 2 * kFull, kFull},
    };
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.lie);
        mode_.profile.TriggerMode = each.mode;
        mode_.profile.SampleCount = each.asked;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        ASSERT_EQ(std::tuple(mode_.info.PacketCount, mode_.info.TotalSamples),
                  std::tuple(each.packets, each.total));
        rig_.Faults().EditPacket(0, FieldEdit<std::uint64_t>(kIqSamplesField, each.lie));
        rig_.Faults().EditPacket(1, FieldEdit<std::uint64_t>(kIqSamplesField, each.lie));

        IQStream stream{};
        EXPECT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream), RC_PacketMismatch);
        std::vector<std::uint8_t> block(mode_.info.BytesPerPacket);
        EXPECT_EQ(IQS_GetIQStream_Data(mode_.device, block.data()), RC_PacketMismatch);
        ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream), RC_Ok);
        EXPECT_EQ(std::tuple(stream.StreamInfo.PacketCount, stream.StreamInfo.TotalSamples,
                             stream.StreamInfo.TotalBytes, stream.StreamInfo.SamplesPerPacket),
                  std::tuple(each.packets, each.read_total, 4 * each.read_total, std::uint32_t{kFull}));
    }
}

// Two full packets and 100 pairs: the last packet of the acquisition is as short as what is left, and its
// record says so. Packets carry no index, so one exactly as short is taken for the last wherever it comes;
// any other length is refused.
TEST_P(IqBlocks, TheLastPacketOfAnAcquisitionBringsWhatIsLeft) {
    constexpr std::uint32_t kFull = 16242;
    constexpr std::uint32_t kLeft = 100;
    constexpr std::uint64_t kTotal = 2 * kFull + kLeft;
    mode_.profile.SampleCount = kTotal;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(std::tuple(mode_.info.PacketCount, mode_.info.SamplesPerPacket, mode_.info.BytesPerPacket),
              std::tuple(3U, kFull, 4 * kFull));
    rig_.Faults().EditPacket(0, PayloadOf(4 * (kFull - 1)));  // short, and not the last
    rig_.Faults().EditPacket(5, PayloadOf(4 * (kLeft - 1)));  // shorter than what is left
    rig_.Faults().EditPacket(8, PayloadOf(4 * (kLeft + 1)));  // longer
    constexpr std::array kCodes{
        RC_PacketMismatch, RC_Ok, RC_Ok, RC_Ok, RC_Ok, RC_PacketMismatch, RC_Ok, RC_Ok, RC_PacketMismatch};

    IQStream stream{};
    for (std::size_t packet = 0; packet < kCodes.size(); ++packet) {
        SCOPED_TRACE(packet);
        ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream), kCodes[packet]);
        if (kCodes[packet] != RC_Ok) continue;
        const IQS_StreamInfo& info = stream.StreamInfo;
        const std::uint32_t brought = packet % 3 == 2 ? kLeft : kFull;
        EXPECT_EQ(std::tuple(info.TotalSamples, info.TotalBytes), std::tuple(kTotal, 4 * kTotal));
        EXPECT_EQ(std::tuple(info.SamplesPerPacket, info.BytesPerPacket), std::tuple(brought, 4 * brought));
        EXPECT_EQ(info.PacketCount, (kTotal + brought - 1) / brought);
    }

    // The copy brings the samples of the last packet, and leaves the rest of the block as it was.
    rig_.Faults().EditPacket(2, [](sim::Bytes& packet) {
        std::memset(&packet[sim::kHeaderBytes], 7, packet.size() - sim::kHeaderBytes - sim::kTrailerBytes);
    });
    rig_.Faults().EditPacket(5, PayloadOf(4 * kLeft - 2));  // half a pair short
    std::vector<std::uint8_t> block(4 * kFull);
    const auto copy = [&] {
        block.assign(block.size(), 0xEE);
        return IQS_GetIQStream_Data(mode_.device, block.data());
    };
    for (const int code : {RC_Ok, RC_Ok, RC_Ok}) ASSERT_EQ(copy(), code);
    EXPECT_EQ(std::ranges::count(block, 7), 4 * kLeft);
    EXPECT_EQ(std::ranges::count(block, 0xEE), 4 * (kFull - kLeft));
    for (const int code : {RC_Ok, RC_Ok, RC_PacketMismatch}) ASSERT_EQ(copy(), code);
    EXPECT_EQ(std::ranges::count(block, 0xEE), block.size());
}

// One pair more than a packet holds: the last packet brings that one pair, and reads. One that brings none,
// half a pair or two pairs in its place is refused.
TEST_P(IqBlocks, TheLastPacketOfAnAcquisitionMayBringASinglePair) {
    constexpr std::uint32_t kFull = 16242;
    mode_.profile.SampleCount = kFull + 1;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(std::tuple(mode_.info.PacketCount, mode_.info.SamplesPerPacket), std::tuple(2U, kFull));
    rig_.Faults().EditPacket(3, PayloadOf(0));
    rig_.Faults().EditPacket(5, PayloadOf(2));
    rig_.Faults().EditPacket(7, PayloadOf(8));
    constexpr std::array kCodes{
        RC_Ok, RC_Ok, RC_Ok, RC_PacketMismatch, RC_Ok, RC_PacketMismatch, RC_Ok, RC_PacketMismatch,
        RC_Ok, RC_Ok};

    IQStream stream{};
    for (std::size_t packet = 0; packet < kCodes.size(); ++packet) {
        SCOPED_TRACE(packet);
        ASSERT_EQ(IQS_GetIQStream_PM1(mode_.device, &stream), kCodes[packet]);
        if (kCodes[packet] != RC_Ok) continue;
        const std::uint32_t brought = packet % 2 == 0 ? kFull : 1;
        EXPECT_EQ(std::tuple(stream.StreamInfo.SamplesPerPacket, stream.StreamInfo.BytesPerPacket),
                  std::tuple(brought, 4 * brought));
        EXPECT_EQ(stream.StreamInfo.TotalSamples, kFull + 1);
    }
    // The copy brings the pair, and no more.
    rig_.Faults().EditPacket(1, [](sim::Bytes& packet) { std::memset(&packet[sim::kHeaderBytes], 7, 4); });
    std::vector<std::uint8_t> block(4 * kFull, 0xEE);
    ASSERT_EQ(IQS_GetIQStream_Data(mode_.device, block.data()), RC_Ok);
    block.assign(block.size(), 0xEE);
    ASSERT_EQ(IQS_GetIQStream_Data(mode_.device, block.data()), RC_Ok);
    EXPECT_EQ(std::ranges::count(block, 7), 4);
    EXPECT_EQ(std::ranges::count(block, 0xEE), 4 * kFull - 4);
}

VEXO_TEST_ON_BOTH_LINKS(IqBlocks);

TEST(ZeroIfStream, SendsItsOffsetsAndCorrection) {
    OpenRig rig(Link::kEthernet, kZeroIfModel);
    Iqs iqs(rig);
    iqs.profile.OffsetMode = 2;
    iqs.profile.OffsetA = 1;
    iqs.profile.OffsetB = 2;
    iqs.profile.QDCMode = QDCMode_Manual;
    iqs.profile.QDCTerm2 = 1.125F;
    iqs.profile.QDCTerm3 = -0.125F;
    const auto correction = [&](double center_hz) {
        iqs.profile.CenterFreq = center_hz;
        EXPECT_EQ(iqs.Configure(), RC_Ok);
        return sim::ToBytes(sim::ByteView(rig.Log().LastSent(sim::kConfigureRx)).subspan(142, 10));
    };
    EXPECT_EQ(correction(1e9), (sim::Bytes{2, 1, 0, 0x40, 0, 0x48, 0, 0xF8, 2, 1}));
    EXPECT_EQ(correction(4e9), (sim::Bytes{2, 1, 0, 0x40, 0, 0x48, 0, 0xF8, 1, 2}));  // a mirrored band
}

TEST(ZeroIfStream, CalibratedCorrectionRemovesTheImage) {
    OpenRig rig(Link::kEthernet, kZeroIfModel);
    rig.PlayTone(1.003e9, -5);
    // An image makes the envelope beat.
    const auto ripple = [&](QDCMode mode) {
        Iqs iqs(rig);
        iqs.profile.QDCMode = mode;
        EXPECT_EQ(iqs.Configure(), RC_Ok);
        EXPECT_EQ(iqs.Read(), RC_Ok);
        const auto* values = static_cast<const std::int16_t*>(iqs.samples);
        std::vector<double> envelope;
        for (std::size_t i = 0; values != nullptr && i < 200; i += 2) {
            envelope.push_back(std::hypot(values[i], values[i + 1]));
        }
        return envelope.empty() ? NAN : std::ranges::max(envelope) / std::ranges::min(envelope) - 1;
    };
    EXPECT_GT(ripple(QDCMode_Off), 0.01);
    EXPECT_LT(ripple(QDCMode_Calibrated), 0.003);  // the noise alone gives half of that
}

class VirtualIq : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(IQS_ProfileDeInit(device_.Handle(), &profile_), RC_Ok); }

    std::int32_t Configure() { return IQS_Configuration(device_.Handle(), &profile_, &applied_, &info_); }

    VirtualDevice device_;
    IQS_Profile profile_{};
    IQS_Profile applied_{};
    IQS_StreamInfo info_{};
};

TEST_F(VirtualIq, MakesAToneOfAnyLengthInItsOwnBuffer) {
    profile_.SampleCount = 100'000;
    profile_.RefLevel = 10;
    ASSERT_EQ(Configure(), RC_Ok);
    EXPECT_EQ(std::tuple(info_.SamplesPerPacket, info_.SampleRate, applied_.CenterFreq),
              std::tuple(100'000U, 0, 0));

    std::int16_t untouched = 0;
    IQStream stream{.IQSampleData = &untouched};
    ASSERT_EQ(IQS_GetIQStream_PM1(device_.Handle(), &stream), RC_Ok);
    EXPECT_EQ(std::tuple(stream.SampleScale, stream.StreamInfo.SamplesPerPacket), std::tuple(1, 100'000U));
    const auto* values = static_cast<const std::int16_t*>(stream.IQSampleData);
    EXPECT_NEAR(values[2 * 99'925], 300, 8);
    EXPECT_NEAR(values[2 * 99'950 + 1], -300, 8);

    profile_.SampleCount = 2;
    profile_.RefLevel = -50;
    profile_.DataFormat = IQDataFormat_Int32;
    ASSERT_EQ(Configure(), RC_Ok);
    // Two int32 pairs, of which 4 bytes a sample are copied: the first pair.
    std::int32_t pairs[4] = {0, 0, 7, 7};
    ASSERT_EQ(IQS_GetIQStream_Data(device_.Handle(), pairs), RC_Ok);
    EXPECT_NEAR(pairs[1] - pairs[0], -50, 1);
    EXPECT_EQ(std::tuple(pairs[2], pairs[3]), std::tuple(7, 7));

    profile_.DataFormat = IQDataFormat_Int8;
    ASSERT_EQ(Configure(), RC_Ok);
    pairs[1] = 7;
    EXPECT_EQ(IQS_GetIQStream_Data(device_.Handle(), pairs), RC_Ok);
    EXPECT_EQ(pairs[1], 7);
}

TEST_F(VirtualIq, RefusesWhatItCannotMake) {
    profile_.SampleCount = 1ULL << 32;
    EXPECT_EQ(Configure(), RC_InvalidConfiguration);

    DET_Profile detector;
    DET_Info points;
    DET_ProfileDeInit(device_.Handle(), &detector);
    EXPECT_EQ(DET_Configuration(device_.Handle(), &detector, &detector, &points), RC_DeviceNotReady);
    RTA_Profile real_time;
    RTA_FrameInfo frames;
    RTA_ProfileDeInit(device_.Handle(), &real_time);
    EXPECT_EQ(RTA_Configuration(device_.Handle(), &real_time, &real_time, &frames), RC_DeviceNotReady);
}

TEST(IqStreamExample, MeasuresATone) {
    Rig rig(Link::kEthernet);
    rig.PlayTone(2.4e9, -30);
    const std::string command =
        VEXO_IQ_STREAM_EXAMPLE " 127.0.0.1 " + std::to_string(rig.Params().Port) + " 2.4e9";
    std::FILE* example = popen(command.c_str(), "r");
    ASSERT_NE(example, nullptr);
    char line[100] = "";
    EXPECT_STREQ(std::fgets(line, sizeof line, example), "2400.000 MHz: -30.0 dBm in 312.5 kHz\n");
    EXPECT_EQ(pclose(example), 0);
}

}  // namespace
}  // namespace vexo::test
