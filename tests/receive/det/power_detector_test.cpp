/*
 * Configures the power detector over Ethernet and checks three things: the applied profile, the
 * record sent to the instrument and the packets read back. Tests that need a bad packet plan their
 * edits before Configure, counting from the next packet on, and then read as many packets as they
 * planned for. The fixture opens a new device for each test and sets the trigger to free run.
 */
#include <array>
#include <cmath>
#include <limits>

#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using PowerDetector = ModeTest<Det>;

TEST_F(PowerDetector, DetectorAndRatioAreHeldToWhatTheInstrumentHas) {
    struct Case {
        int detector, ratio;
        int applied_detector, code, applied_ratio;
    };
    // A ratio of 5000 is held to 4095. Detector 3 falls back to 0 and 7 comes down to 6, and the
    // code sent follows the applied detector, not the one asked for.
    for (const Case& each : {Case{0, 0, 0, 3, 1}, Case{1, 10, 1, 1, 10}, Case{2, 5000, 2, 0, 4095},
                             Case{3, 1, 0, 3, 1}, Case{7, 1, 6, 2, 1}}) {
        mode_.profile.Detector = each.detector;
        mode_.profile.DetectionRatio = static_cast<std::uint16_t>(each.ratio);
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        EXPECT_EQ(mode_.applied.Detector, each.applied_detector);
        EXPECT_EQ(Sent<std::uint8_t>(rig_, 140), each.code);
        EXPECT_EQ(Sent<std::uint16_t>(rig_, 142), each.applied_ratio);
        // The default decimation of 2 makes 20 ns of two ticks, so a ratio of 10 gives 200 ns per
        // point.
        EXPECT_DOUBLE_EQ(mode_.info.SecondsPerPoint, 2 * kTickS * each.applied_ratio);
    }
}

TEST_F(PowerDetector, DirectPathNarrowsTowardZeroHertz) {
    // The decimation stays at 2 down to 30 MHz, then rises to 8 at 10 MHz and to 4096 at 0 Hz.
    for (const auto& [center_hz, decimation] : {std::pair(100e6, 2U), {30e6, 2U}, {10e6, 8U}, {0, 4096U}}) {
        mode_.profile.CenterFreq = center_hz;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        EXPECT_EQ(mode_.applied.Decimation, decimation) << center_hz;
    }
}

TEST_F(PowerDetector, LastPacketHoldsWhatIsLeft) {
    // A full packet holds 16242 points of 4 bytes, which is 64968 bytes. Ten more points need a
    // second packet and bring the total to 65008 bytes.
    mode_.profile.SampleCount = 16242 + 10;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    const DET_Info& info = mode_.info;
    EXPECT_EQ(std::tuple(info.PacketCount, info.TotalPoints, info.TotalBytes),
              std::tuple(2U, 16252U, 65008U));
    EXPECT_EQ(std::tuple(info.PointsPerPacket, info.BytesPerPacket), std::tuple(16242U, 64968U));
    for (const int delivered : {16242, 10}) {
        // Emptied so that the resize in Read fills the array with zeros. Points left from the
        // first packet would otherwise be counted again in the second.
        mode_.points.clear();
        ASSERT_EQ(mode_.Read(), RC_Ok);
        EXPECT_EQ(std::ranges::count_if(mode_.points, [](float point) { return point > 0; }), delivered);
    }
}

TEST_F(PowerDetector, ZeroBecomesOneAndSurplusPointsAreRefused) {
    mode_.profile.SampleCount = 50;
    EditField(rig_, 0, InPayload(0), 0.0F);
    // The second packet claims 51 points, or 204 bytes, where 50 were configured and the host's
    // array has room for 50.
    rig_.Faults().EditPacket(1, [](sim::Bytes& packet) {
        SetField<std::uint32_t>(packet, kPayloadBytesField, 51 * 4);
        SetField<std::uint64_t>(packet, kDetectorPointsField, 51);
    });
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(mode_.Read(), RC_Ok);
    EXPECT_EQ(mode_.points[0], 1);
    EXPECT_EQ(mode_.Read(), RC_PacketMismatch);
}

constexpr PacketField kPeakField = InTrailer(0x48);

// In an early point, in the last point or in the peak.
TEST_F(PowerDetector, APowerThatIsNoNumberIsRefused) {
    constexpr std::uint64_t kPoints = 50;
    mode_.profile.SampleCount = kPoints;
    const std::array kBad{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    // Points are 4 bytes wide, so these are byte 40 and byte 196 of the payload, and the peak in
    // the trailer.
    const std::array kPlaces{InPayload(4 * 10), InPayload(4 * (kPoints - 1)), kPeakField};
    for (std::size_t place = 0; place < kPlaces.size(); ++place) {
        for (std::size_t bad = 0; bad < kBad.size(); ++bad) {
            // Each place takes three packets in a row: positive infinity in the last point is
            // packet 1 * 3 + 1 = 4.
            EditField(rig_, place * kBad.size() + bad, kPlaces[place], kBad[bad]);
        }
    }
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    for (std::size_t packet = 0; packet < kPlaces.size() * kBad.size(); ++packet) {
        EXPECT_EQ(mode_.Read(), RC_PacketMismatch) << packet;
    }
    // The tenth packet is unedited. It must still arrive after nine refusals, with an EventCount
    // of 1 and not 10.
    ASSERT_EQ(mode_.Read(), RC_Ok);
    EXPECT_EQ(mode_.trigger.EventCount, 1);
}

// A peak of 0 would be minus infinity dBm. It is taken as 1, which is 10 log10(20 scale^2) dBm.
TEST_F(PowerDetector, APeakOf0HasTheLevelOf1) {
    EditField(rig_, 0, kPeakField, 0.0F);
    EditField(rig_, 1, kPeakField, 1.0F);
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    for (int packet = 0; packet < 2; ++packet) {
        ASSERT_EQ(mode_.Read(), RC_Ok);
        const double scale = mode_.scale;
        EXPECT_NEAR(mode_.aux.PeakLevel, 10 * std::log10(20 * scale * scale), 1e-4) << packet;
    }
}

}  // namespace
}  // namespace vexo::test
