/*
 * Opens and closes devices against the simulated instrument, over USB and Ethernet, and checks the
 * status codes, the boot information and the exact transfers. ExpectedWire builds the list of
 * transfers that a sequence of steps should cause, and a test compares it with the rig's journal.
 * Other tests spoil one thing before or after opening and look at the code that results. The last
 * two need no rig, as they try an unknown bus and the virtual one.
 */
#include <gmock/gmock.h>
#include <malloc.h>

#include "support/status.hpp"
#include "support/wire.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using sim::Transfer;
using testing::ElementsAre;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

std::vector<Status> Errors(const BootInfo& boot) {
    return {boot.ErrorCodes, boot.ErrorCodes + boot.ErrorCount};
}

std::vector<Status> Warnings(const BootInfo& boot) {
    return {boot.WarningCodes, boot.WarningCodes + boot.WarningCount};
}

// Spells out the transfers that each step makes on a link. What is inside the tables is proved elsewhere, by
// the levels that come of them.
class ExpectedWire {
public:
    // Keeps a reference to the journal, which must outlive it. Strategy(), Flatness() and Levels()
    // take their tables from there, so they can be called only after the device has sent them.
    ExpectedWire(Link link, sim::Journal& log) : usb_(link == Link::kUsb), log_(log) {}

    void Connect() { Ethernet(1); }
    void Close() { Ethernet(2); }
    void Timeout(std::uint32_t ms) { Ethernet(11, Join(ms)); }

    // Each step describes both links. Ethernet() adds nothing on USB, and Out() and In() add
    // nothing on Ethernet, so only the transfers of the link under test remain.
    void Instruction(std::uint8_t code, std::uint16_t parameter) {
        Ethernet(4, Padded(Join(code, parameter), 187));
        Halves(Join(code, parameter));
    }

    void Query(std::uint8_t number, std::uint8_t words) {
        // Query 137 has an Ethernet operation of its own without a body; the others name their
        // number and length. USB treats them all alike, with a request out and then an answer in.
        number == 137 ? Ethernet(5) : Ethernet(8, Join(number, words));
        Out(2, 2000, 100, Padded(Join(std::uint8_t{9}, words, number), 200));
        In(0x86, 100, 1, 100);
    }

    void BusInfo() {
        Ethernet(3);
        In(0x82, 16, 0, 16);
    }

    void TransferSize(std::uint16_t kb) {
        Ethernet(6, Join(kb));
        // The rest happens on USB alone. The reset at the end is added directly and not through a
        // helper that checks the link, so without this return it would turn up in the Ethernet
        // list.
        if (!usb_) return;
        Instruction(7, 0);
        Query(5, 1);
        In(0x84, kb, 0, 11);
        transfers.push_back({.kind = Transfer::Kind::kUsbReset});
    }

    // Ethernet takes the table whole, while USB cuts it into pieces of 197 bytes, each behind the
    // code and its index in a frame of 200. A size of 1072 gives six pieces, the last of 87 bytes
    // padded with zeros, and so twelve transfers of half a frame.
    void Strategy(std::uint8_t code, std::uint16_t size) {
        const sim::Bytes table = log_.LastSent(code);
        Ethernet(7, Join(size, code, std::uint16_t{0}, table));
        for (std::uint16_t i = 0; i * 197 < size; ++i) Halves(Join(code, i, Chunk(table, i, 197)));
    }

    void Flatness(std::uint8_t code) {
        const sim::Bytes table = log_.LastSent(code);
        Ethernet(9, Join(code, std::uint32_t{6144}, table));
        // Each of the 64 frames goes out twice in a row: i = 0 and 1 both give frame 0, and 126
        // and 127 give frame 63. The 64 pieces of 96 bytes make up the 6144 announced on Ethernet.
        for (std::uint8_t i = 0; i < 2 * 64; ++i) {
            const std::uint8_t frame = i / 2;
            Out(1, 0, 0, Padded(Join(code, frame, std::uint8_t{96}, Chunk(table, frame, 96)), 100));
        }
    }

    // Unlike the strategies, these frames state how many bytes they carry, and go over USB
    // undivided. A table of 200 bytes would give a piece of 196 and one of 4, the second padded to
    // the same frame size.
    void Levels() {
        const sim::Bytes table = log_.LastSent(23);
        for (std::uint16_t i = 0; i * 196U < table.size(); ++i) {
            const Bytes piece = Chunk(table, i, 196);
            const sim::Bytes frame =
                Padded(Join(std::uint8_t{23}, i, std::uint8_t(piece.size()), piece), 200);
            Ethernet(10, Join(std::uint32_t{200}, frame));
            Out(1, 0, 0, frame);
        }
    }

    std::vector<Transfer> transfers;

private:
    static sim::Bytes Join(const auto&... fields) {
        sim::Bytes bytes;
        (sim::Append(bytes, fields), ...);
        return bytes;
    }

    static sim::Bytes Padded(sim::Bytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    }

    // The body's size is recorded as the length, so the two cannot disagree.
    void Ethernet(std::uint32_t operation, const sim::Bytes& body = {}) {
        if (!usb_) transfers.push_back({Transfer::Kind::kEthernet, operation, 0, 0, body.size(), body});
    }

    void Out(std::uint32_t request, std::uint16_t value, std::uint16_t index, const sim::Bytes& data) {
        if (usb_) {
            transfers.push_back({Transfer::Kind::kControlOut, request, value, index, data.size(), data});
        }
    }

    // The data stays empty because the journal records an inward transfer by its length alone; the
    // answer is not part of the comparison.
    void In(std::uint32_t request, std::uint16_t value, std::uint16_t index, std::size_t length) {
        if (usb_) transfers.push_back({Transfer::Kind::kControlIn, request, value, index, length, {}});
    }

    // Sends a 200-byte frame as two transfers of 100 that differ only in their data. A short start
    // is filled up with zeros, so the second half may be all zeros.
    void Halves(const sim::Bytes& start) {
        const sim::Bytes frame = Padded(start, 200);
        for (const std::size_t half : {0, 1}) Out(1, 0, 0, sim::ToBytes(Chunk(frame, half, 100)));
    }

    bool usb_;
    sim::Journal& log_;
};

using OpenTest = LinkTest;

TEST_P(OpenTest, EachFamilyGetsItsSequenceByteForByte) {
    // The families differ in which flatness tables they load and in whether they get levels. Model
    // 80 has no flatness tables, and the test then expects no strategies either.
    const struct {
        std::uint16_t model;
        std::vector<std::uint8_t> flatness_tables;
        bool transmitter;
    } families[] = {{23, {241, 242, 244, 245, 246}, false},
                    {33, {241, 242, 244, 245}, true},
                    {57, {241, 242, 244, 245}, true},
                    {80, {}, true}};

    for (const auto& [model, flatness_tables, transmitter] : families) {
        SCOPED_TRACE(model);
        Rig rig(GetParam(), model);
        ASSERT_EQ(rig.Open(), RC_Ok);
        EXPECT_EQ(rig.Boot().DeviceInfo.UID, rig.Instrument().Id().uid);
        EXPECT_EQ(std::tuple(rig.Boot().BusSpeed, rig.Boot().BusVersion, rig.Boot().APIVersion),
                  std::tuple(sim::kBusSpeed, sim::kBusVersion, 14116U));
        EXPECT_EQ(Get_APIVersion(), 14116);
        // Closed before the comparison, so that the journal ends with the transfers of the close.
        ASSERT_EQ(Device_Close(rig.Handle()), RC_Ok);
        EXPECT_EQ(*rig.Handle(), nullptr);

        // Built after the run, because the tables are copied from the journal. The comparison
        // therefore proves how they are cut, framed and ordered, and not what they hold.
        ExpectedWire wire(GetParam(), rig.Log());
        wire.Connect();
        // The longer timeout covers only the first instruction and the first identity query; it
        // drops to 2000 ms before anything else is asked.
        wire.Timeout(6000);
        wire.Instruction(247, 1);
        wire.Query(137, 12);
        wire.Timeout(2000);
        wire.BusInfo();
        wire.Instruction(11, 0);
        // The identity is queried again after instruction 11, so a change that saves the second
        // query breaks this test.
        wire.Query(137, 12);
        wire.Query(42, 2);
        wire.TransferSize(16);
        if (!flatness_tables.empty()) {
            wire.Strategy(14, 1072);
            wire.Strategy(13, 1884);
        }
        wire.Query(149, 32);
        for (const std::uint8_t code : flatness_tables) wire.Flatness(code);
        if (transmitter) wire.Levels();
        wire.Close();
        // Compared as a bool, so that a failure prints the journal's summary in place of every
        // byte of both lists.
        EXPECT_TRUE(rig.Log().Transfers() == wire.transfers) << testing::PrintToString(rig.Log().Summary());
    }
}

TEST_P(OpenTest, EachFatalStepGivesItsCodeAndLeavesNoDevice) {
    const auto refuse = [](std::uint8_t code) {
        return [code](Rig& rig) { rig.Faults().RefuseInstruction(code); };
    };
    const auto remove = [](const char* kind) {
        return [kind](Rig& rig) { std::filesystem::remove(rig.CalFile(kind)); };
    };
    // The code returned and the code recorded in the boot information are listed apart because
    // they can differ: a refused instruction 247 returns -8 but records -11.
    const struct {
        const char* step;
        std::function<void(Rig&)> spoil;
        Status result;
        Status recorded;
    } cases[] = {
        {"link", [](Rig& rig) { rig.Unplug(); }, -1, -1},
        {"power", refuse(247), -8, -11},
        {"identity", [](Rig& rig) { rig.Faults().RefuseQuery(137); }, -8, -8},
        {"reset", refuse(11), -8, -8},
        {"RF file", remove("rfacal"), -3, -3},
        {"IF file", remove("ifacal"), -4, -4},
        {"frequency strategy", refuse(14), -7, -7},
        {"gain strategy", refuse(13), -7, -7},
        {"flatness", refuse(245), -8, -8},
        {"levels", refuse(23), -8, -8},
    };
    for (const auto& [step, spoil, result, recorded] : cases) {
        SCOPED_TRACE(step);
        Rig rig(GetParam(), kAnalyserModel);
        // Has to come before Open(), as the faults and missing files are meant for the opening
        // itself.
        spoil(rig);
        EXPECT_EQ(rig.Open(), result);
        // Exactly one error may be recorded, so this also shows that the opening stopped at the
        // failed step.
        EXPECT_THAT(Errors(rig.Boot()), ElementsAre(recorded));
        EXPECT_EQ(*rig.Handle(), nullptr);
    }
}

TEST_P(OpenTest, GenericFilesWarnAndAMissingIqFileLeavesTheDeviceUsable) {
    // Generic files serve a whole model, so each run has one of its own.
    Rig generic(GetParam(), GetParam() == Link::kUsb ? 1001 : 1002,
                {.cal_files = {.generic = true, .crlf = true}});
    EXPECT_EQ(generic.Open(), RC_Ok);
    EXPECT_THAT(Warnings(generic.Boot()), ElementsAre(RC_RFCalDefaultUsed, RC_IFCalDefaultUsed));

    Rig rig(GetParam(), kZeroIfModel);
    std::filesystem::remove(rig.CalFile("iqcal"));
    // A missing IQ file is reported as an error, yet the handle stays valid, as the query below
    // shows. The missing files in the test above leave no device at all.
    EXPECT_EQ(rig.Open(), RC_IQCalFileMissing);
    EXPECT_THAT(Errors(rig.Boot()), ElementsAre(RC_IQCalFileMissing));
    DeviceState state;
    EXPECT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
}

TEST_P(OpenTest, AnInstrumentThatStallsOrVanishesFailsTheCallAndStillCloses) {
    for (const sim::Fault fault : {sim::Fault::kStall, sim::Fault::kDisconnect}) {
        OpenRig rig(GetParam(), kDefaultModel, {.connect_timeout_ms = 2000});
        // Set once the rig is open, so the fault hits the query and not the opening.
        rig.Faults().AtTransfer(0, fault);
        DeviceState state;
        // A stall and a disconnect give the same code; only the link makes a difference.
        const Status failure = GetParam() == Link::kUsb ? RC_BusTransferFailed : RC_SocketTimeout;
        EXPECT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), failure);
        EXPECT_EQ(rig.Close(), RC_Ok);
    }
}

VEXO_TEST_ON_BOTH_LINKS(OpenTest);

using UsbOpenTest = LinkTest;

TEST_P(UsbOpenTest, ADeviceThatMayNotBeOpenedPointsToTheUdevRule) {
    Rig rig(GetParam(), kDefaultModel, {.usb = {.may_open = false}});
    CaptureStderr();
    EXPECT_EQ(rig.Open(), RC_Failed);
    EXPECT_THAT(GetCapturedStderr(), testing::HasSubstr("70-vexo.rules"));
}

VEXO_TEST_ON_USB(UsbOpenTest);

TEST(Open, OverIpv6AndInLittleMemory) {
    Rig rig(Link::kEthernet, kModelWithEveryMode, {.tcp = {.ipv6 = true}});
    // Large blocks are mapped separately by malloc and counted in hblkhd, so uordblks alone would
    // miss them. The difference is signed, as the heap may also shrink.
    const auto heap_bytes = [] { return std::int64_t(mallinfo2().uordblks + mallinfo2().hblkhd); };
    const std::int64_t before = heap_bytes();
    ASSERT_EQ(rig.Open(), RC_Ok);
    // The limit is 32 MiB. The first reading was taken after the rig was built, so its
    // construction does not count.
    EXPECT_LT(heap_bytes() - before, 32 << 20);
}

TEST(Open, AnUnknownKindOfBusFails) {
    const DeviceOpenParams params{.BusKind = 1};
    BootInfo boot;
    DeviceObject* device = nullptr;
    EXPECT_EQ(Device_Open(&device, 0, &params, &boot), RC_Failed);
    // Closing a device that never opened is reported as a failure and does not crash.
    EXPECT_EQ(Device_Close(&device), RC_Failed);

    CaptureStdout();
    Device_PrintBootInformation(&boot);
    EXPECT_EQ(GetCapturedStdout(),
              "\nDevice open is failed, 1 errors are occured:\n\nError 1 ErrorCode: -1\n");
}

TEST(Open, TheVirtualBusOpensOutOfTheBoxAndTellsWhatItDoes) {
    const DeviceOpenParams params{.BusKind = BusKind_Virtual};
    BootInfo boot;
    DeviceObject* device = nullptr;
    // The capture spans the close as well, since the last expected line is printed there.
    CaptureStdout();
    EXPECT_EQ(Device_Open(&device, 0, &params, &boot), RC_Ok);
    EXPECT_EQ(Device_PrintBootInformation(&boot), RC_Ok);
    EXPECT_EQ(Device_Close(&device), RC_Ok);
    // Matched byte for byte, including the two messages that end without a line break. An octal
    // escape takes at most three digits, so "\2720" is one byte followed by the digit 0, and
    // "\27214116" is one byte followed by 14116.
    EXPECT_EQ(GetCapturedStdout(),
              "Virtual bus SendRxInstruction, Instr 247, InstrParam 1 \n"
              "Virtual bus SendRxInstruction_MultiPackets: Device_UpdateRxFreqStrategy"
              "Virtual bus SendRxInstruction_MultiPackets: Device_UpdateRxGainStrategy"
              "\nDevice open is successful. Boot information:\n\n"
              "UID: 12345678\nModel: 0\nHardware Version: 0\nFPGA Firmware Version: 0\n"
              "MCU Firmware Version: 0\nBus Speed\243\2720\nBus Version\243\2720\nAPI Version\243\27214116\n"
              "\nWarningCode 1: -33\n\nWarningCode 2: -34\n"
              "Virtual bus is closed!\n");
}

}  // namespace
}  // namespace vexo::test
