/*
 * Talks to the USB front through plain libusb calls on a simulated bus, and checks how frames are
 * assembled, how packets are read and how faults and unplugging reach the host. Control transfers
 * carry instructions and tables in blocks of 100 bytes, and a bulk endpoint delivers packets.
 * Instrument, front and host are made in that order, since the host finds its device by the
 * front's index. SetUp then starts the receiver directly and clears the log, so tests see only
 * their own traffic.
 */
#include <gmock/gmock.h>
#include <libusb.h>

#include <thread>

#include "simulator/usb/front.hpp"
#include "simulator/usb/preload.hpp"
#include "simulator/usb/usbfs.hpp"
#include "tests/simulator/counting_source.hpp"

namespace vexo::sim {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr unsigned kPatienceMs = 10'000;

// A host made of bare libusb calls.
class Host {
public:
    explicit Host(std::uint32_t index) {
        libusb_init(&context_);
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        // Sorts by port, so that an index picks the same device whatever order libusb lists them
        // in.
        std::sort(list, list + count,
                  [](auto* a, auto* b) { return libusb_get_port_number(a) < libusb_get_port_number(b); });
        opened = index < count ? libusb_open(list[index], &handle) : LIBUSB_ERROR_NOT_FOUND;
        if (opened == 0) opened = libusb_claim_interface(handle, 0);
        // Comes after the opening, because it drops the list's references; an open handle holds
        // its own.
        libusb_free_device_list(list, 1);
    }
    ~Host() {
        libusb_close(handle);
        libusb_exit(context_);
    }

    int Control(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::span<std::uint8_t> data,
                unsigned timeout_ms = kPatienceMs) const {
        // Only the direction bit of the request goes into the type; the full code travels as the
        // request number.
        return libusb_control_transfer(handle, (request & 0x80) | LIBUSB_REQUEST_TYPE_CLASS, request, value,
                                       index, data.data(), static_cast<std::uint16_t>(data.size()),
                                       timeout_ms);
    }

    int Write(Bytes data, unsigned timeout_ms = kPatienceMs) const {
        // Pads with zeros to the fixed block size, so an empty write sends 100 zeros.
        data.resize(100);
        return Control(kInstructionWrite, 0, 0, data, timeout_ms);
    }

    std::uint64_t Uid() const {
        Bytes frame{9, 12, 137};
        frame.resize(200);
        Bytes reply(100);
        EXPECT_EQ(Control(kPassThroughWrite, 2000, 100, frame), 200);
        EXPECT_EQ(Control(kReadResponse, 100, 1, reply), 100);
        return Get<std::uint64_t>(reply, 0);
    }

    int Read(Bytes& packet, unsigned timeout_ms = kPatienceMs) const {
        packet.resize(1 << 16);
        int moved = 0;
        const int error =
            libusb_bulk_transfer(handle, kBulkInEndpoint, packet.data(), 1 << 16, &moved, timeout_ms);
        // Cuts the buffer down to what arrived, which leaves it empty if a timeout moved nothing.
        packet.resize(moved);
        return error;
    }

    int opened = 0;
    libusb_device_handle* handle = nullptr;

private:
    libusb_context* context_ = nullptr;
};

// The parameter only lets the suite be left out where there is no simulated bus.
class UsbFrontTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(host_.opened, 0);
        ASSERT_TRUE(RunCounting(instrument_));
        instrument_.Log().Clear();
    }

    void TearDown() override { EXPECT_THAT(instrument_.Log().TakeViolations(), IsEmpty()); }

    Instrument instrument_{{.uid = 1}};
    UsbFront front_{instrument_};
    Host host_{front_.Index()};
    Bytes packet_;
};

TEST_P(UsbFrontTest, PutsFramesAndTablesTogether) {
    EXPECT_EQ(host_.Write({kFanState, 0x34, 0x12}), 100);
    // The second block completes the instruction; its record is all zeros. The bytes 0x34, 0x12
    // are read lowest first, as 0x1234 or 4660.
    EXPECT_EQ(host_.Write({}), 100);
    EXPECT_EQ(instrument_.CurrentSettings().fan, 0x1234);

    for (std::uint8_t block = 0; block < 64; ++block) {
        // Each block of a table has to be sent twice. The 64 blocks of 96 bytes make the 6144 in
        // the log.
        for (int copy = 0; copy < 2; ++copy) {
            ASSERT_EQ(host_.Write({kFirstFlatnessTable, block, 96, block}), 100);
        }
    }
    EXPECT_EQ(instrument_.Log().LastSent(kFirstFlatnessTable).at(63 * 96), 63);
    EXPECT_EQ(libusb_reset_device(host_.handle), 0);
    EXPECT_THAT(instrument_.Log().Summary(),
                ElementsAre("instruction 32(4660)", "table 241[6144]", "usb reset"));

    // One copy only, followed by another request: this breaks both the rule of two copies and the
    // table's completeness.
    host_.Write({kFirstFlatnessTable, 0, 96});
    host_.Uid();
    EXPECT_THAT(instrument_.Log().TakeViolations(), ElementsAre(HasSubstr("twice"), HasSubstr("unfinished")));
}

TEST_P(UsbFrontTest, ReadsPacketsAndTimesOutWithoutLosingOne) {
    instrument_.AllowPackets(1);
    ASSERT_EQ(host_.Read(packet_), 0);
    // A header of 56 bytes, the source's payload of 8 and a trailer of 512.
    EXPECT_EQ(packet_.size(), 56 + 8 + 512);
    EXPECT_EQ(host_.Read(packet_, 10), LIBUSB_ERROR_TIMEOUT);
    instrument_.AllowPackets(kAlways);
    ASSERT_EQ(host_.Read(packet_), 0);
    // The read that timed out used up no number: packet 1 follows packet 0.
    EXPECT_EQ(NumberOf(packet_), 1);
}

TEST_P(UsbFrontTest, FailsStallsAndDisconnects) {
    instrument_.Faults().AtTransfer(0, Fault::kFail);
    instrument_.Faults().AtTransfer(1, Fault::kStall);
    instrument_.Faults().AtTransfer(2, Fault::kDisconnect);
    EXPECT_EQ(host_.Write({kFanState}), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(host_.Write({}, 10), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(host_.Read(packet_), LIBUSB_ERROR_NO_DEVICE);
    // The old handle stays dead after a disconnect, whereas a newly opened host gets through.
    EXPECT_EQ(host_.Write({kFanState}), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(Host(front_.Index()).Uid(), 1);
}

TEST_P(UsbFrontTest, UnpluggingEndsAReadAndLeavesTheOtherDevices) {
    Instrument second({.uid = 2});
    Instrument third({.uid = 3});
    const UsbFront second_front(second);
    const UsbFront third_front(third, {.may_open = false});
    EXPECT_EQ(Host(1).Uid(), 2);
    // The third device is listed but refuses to be opened.
    EXPECT_EQ(Host(2).opened, LIBUSB_ERROR_ACCESS);

    instrument_.AllowPackets(0);
    // Waits for the read to appear in the log, which SetUp left empty, so the plug is pulled
    // during the read and not before it.
    std::jthread hand([&] {
        while (instrument_.Log().Transfers().empty()) std::this_thread::yield();
        front_.Unplug();
    });
    EXPECT_EQ(host_.Read(packet_), LIBUSB_ERROR_NO_DEVICE);
    hand.join();
    // The remaining devices move up, so the second takes index 0.
    EXPECT_EQ(second_front.Index(), 0);
    EXPECT_EQ(Host(0).Uid(), 2);
}

// Without a bus the list is empty and no test is made. GoogleTest would report that as a failure
// but for the next line.
INSTANTIATE_TEST_SUITE_P(, UsbFrontTest, testing::ValuesIn(std::vector<int>(UsbAvailable() ? 1 : 0)));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UsbFrontTest);

}  // namespace
}  // namespace vexo::sim
