/*
 * Runs the two listening calls of the C interface against simulated instruments in a private
 * network. The fixtures fill the caller's buffers with a marker byte, so that a test can tell what
 * a call wrote, cleared or left alone. A test connects an announcer to the far end of a cable,
 * makes the call on the host's side and compares the buffers. Other sockets take the ports of
 * chosen interfaces to show which ones are still listened on.
 */
#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "simulator/network/announcer.hpp"
#include "tests/core/network/private_network.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;

// Neither zero nor a byte of an address or mask expected here, so a buffer that still holds it was
// not written.
constexpr std::uint8_t kUntouched = 0xAA;

class Discovering : public PrivateNetwork {
protected:
    // The default address lies outside the host's subnets, so discovery has to work with an
    // instrument that the host has no route to.
    explicit Discovering(const std::string& instrument_address = "169.254.3.3/16")
        : PrivateNetwork(instrument_address) {}

    auto Announce(const sim::Bytes& list) const {
        return Connect<sim::Announcer>("wire1", sim::kDiscoveryPort, list);
    }

    // Marks the buffers afresh before the call, so nothing carries over when a test calls it
    // twice.
    int Discover() {
        count_ = kUntouched;
        std::memset(list_.data(), kUntouched, sizeof list_);
        address_.fill(kUntouched);
        mask_.fill(kUntouched);
        return Device_GetNetworkDeviceList(&count_, list_.data(), address_.data(), mask_.data());
    }

    sim::ByteView ListFrom(std::size_t index) const {
        return sim::ByteView(reinterpret_cast<const std::uint8_t*>(list_.data()), sizeof list_)
            .subspan(index * sizeof list_[0]);
    }

    // After a failure the count is 0 and the list is zeroed to its end, but the address and mask
    // stay as the caller had them. It reads what the last Discover() left, so that has to run
    // first.
    void ExpectNothingFound() const {
        EXPECT_EQ(count_, 0);
        EXPECT_THAT(ListFrom(0), Each(0));
        EXPECT_THAT(address_, Each(kUntouched));
        EXPECT_THAT(mask_, Each(kUntouched));
    }

    std::uint8_t count_ = 0;
    std::array<NetworkDeviceRecord, VEXO_MAX_NETWORK_DEVICES> list_{};
    std::array<std::uint8_t, 4> address_{};
    std::array<std::uint8_t, 4> mask_{};
};

TEST_F(Discovering, ReportsTheListAndTheInterfaceThatHeardIt) {
    const sim::Bytes datagram = sim::DeviceList({{0x1122334455667788, {169, 254, 3, 3}}, {2, {10, 0, 0, 9}}});
    const auto instrument = Announce(datagram);

    ASSERT_EQ(Discover(), RC_Ok);
    EXPECT_EQ(count_, 2);
    EXPECT_EQ(list_[0].DeviceID, 0x1122334455667788U);
    // The records keep the layout they have in the datagram: two of 32 bytes, right after the
    // count byte.
    EXPECT_THAT(ListFrom(0).first(64), testing::ElementsAreArray(&datagram[1], 64));
    EXPECT_THAT(ListFrom(2), Each(0));
    // No address of the host matches the instrument's subnet, so the first one of the interface
    // that heard it is reported, not 172.20.0.1.
    EXPECT_THAT(address_, ElementsAre(192, 168, 7, 1));
    EXPECT_THAT(mask_, ElementsAre(255, 255, 255, 128));
}

TEST_F(Discovering, RefusesAListThatWouldOverrunTheCallers) {
    const auto instrument = Announce(sim::DeviceList(std::vector<sim::ListedDevice>(65)));
    EXPECT_EQ(Discover(), RC_NetReplyInvalid);
    ExpectNothingFound();
}

// The sockets of this thread's network that are bound to a UDP port, as the system lists them.
int BoundUdpSockets(std::uint16_t port) {
    // Network namespaces belong to threads. This path gives the table of the calling thread, and a
    // new thread starts in the namespace of the one that made it.
    std::ifstream table("/proc/thread-self/net/udp");
    if (!table) throw std::runtime_error("no table of UDP sockets");
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X ", port);
    int bound = 0;
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        // Reading the field drops the space that ends it, so it is put back for the match. Port
        // 50003, for example, is looked for as ":C353 ".
        bound += (local + ' ').ends_with(wanted) ? 1 : 0;
    }
    return bound;
}

// The host has three interfaces here, and they are all listened to at once: one wait, not one after another.
TEST_F(Discovering, GivesUpOnASilentNetworkAfterTwoSeconds) {
    std::atomic<bool> returned = false;
    std::atomic<int> most_bound = 0;
    // The sockets exist only during the call, so another thread samples the table and keeps the
    // highest count.
    std::thread watcher([&] {
        while (!returned && most_bound < 3) {
            most_bound = std::max(most_bound.load(), BoundUdpSockets(sim::kDiscoveryPort));
            std::this_thread::sleep_for(1ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Not an ASSERT: returning here would destroy a thread that is not joined, which ends the
    // program.
    EXPECT_EQ(Discover(), RC_NetDiscoveryTimeout);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Set before the join, or the watcher would loop for ever if it never saw three sockets.
    returned = true;
    watcher.join();

    EXPECT_EQ(most_bound, 3);
    EXPECT_GE(waited, 1900ms);  // a wait only ever ends late
    ExpectNothingFound();
}

TEST_F(Discovering, NoNetworkCallTakesANullPointer) {
    std::uint8_t byte = 0;
    const std::uint32_t address = 0;
    EXPECT_EQ(Device_GetNetworkDeviceList(&byte, nullptr, &byte, &byte), RC_Failed);
    EXPECT_EQ(Device_GetIPAddr(&byte, &byte, nullptr), RC_Failed);
    EXPECT_EQ(Device_SetNetworkDeviceIP(1, &address, nullptr), RC_Failed);
    EXPECT_EQ(Device_SetNetworkDeviceIP_PM1(nullptr, &address, &address), RC_Failed);
}

TEST_F(Discovering, UsesTheInterfacesWhosePortIsFree) {
    const auto instrument = Announce(sim::DeviceList({{1}}));
    const sim::BroadcastSocket on_loopback("lo", sim::kDiscoveryPort);
    const sim::BroadcastSocket on_first("host0", sim::kDiscoveryPort);
    EXPECT_EQ(Discover(), RC_Ok);

    // The earlier two sockets are still open, so now no interface is left to listen on. That is
    // reported at once as a receive failure, not as a timeout.
    const sim::BroadcastSocket on_second("host1", sim::kDiscoveryPort);
    EXPECT_EQ(Discover(), RC_NetReceiveFailed);
    ExpectNothingFound();
}

// Puts the instrument in the subnet of the second address of host1.
class DiscoveringOnASecondSubnet : public Discovering {
protected:
    DiscoveringOnASecondSubnet() : Discovering("172.20.0.9/24") {}
};

TEST_F(DiscoveringOnASecondSubnet, ReportsTheAddressThatReachesTheInstrument) {
    // An empty list is still an answer: the call succeeds with a count of 0 and tells which
    // address heard it.
    const auto instrument = Announce(sim::DeviceList({}));
    ASSERT_EQ(Discover(), RC_Ok);
    EXPECT_EQ(count_, 0);
    EXPECT_THAT(address_, ElementsAre(172, 20, 0, 1));
    EXPECT_THAT(mask_, ElementsAre(255, 255, 255, 0));
}

class AddressListener : public PrivateNetwork {
protected:
    AddressListener() : PrivateNetwork("192.168.7.2/25") {}

    auto Announce(const std::string& text) const {
        return Connect<sim::Announcer>("wire1", sim::kAnnouncementPort, sim::Bytes(text.begin(), text.end()));
    }

    // Marks only the count again. ExpectNoAnswer() therefore holds only while no earlier call in
    // the test has succeeded.
    int Listen() {
        count_ = kUntouched;
        return Device_GetIPAddr(addresses_.data(), masks_.data(), &count_);
    }

    void ExpectNoAnswer() {
        EXPECT_EQ(Listen(), RC_NetNoAnswer);
        EXPECT_EQ(count_, 0);
        EXPECT_THAT(addresses_, Each(kUntouched));
        EXPECT_THAT(masks_, Each(kUntouched));
    }

    std::uint8_t count_ = 0;
    // Room for two addresses of four bytes and one byte more, which shows a write past the second.
    // A test must not announce more than two interfaces.
    sim::Bytes addresses_ = sim::Bytes(9, kUntouched);
    sim::Bytes masks_ = sim::Bytes(9, kUntouched);
};

TEST_F(AddressListener, ReportsEachAnnouncedInterface) {
    const auto instrument = Announce("eth0:192.168.1.10/24,eth1:10.0.0.2/8");
    ASSERT_EQ(Listen(), RC_Ok);
    EXPECT_EQ(count_, 2);
    EXPECT_THAT(addresses_, ElementsAre(192, 168, 1, 10, 10, 0, 0, 2, kUntouched));
    EXPECT_THAT(masks_, ElementsAre(255, 255, 255, 0, 255, 0, 0, 0, kUntouched));
}

TEST_F(AddressListener, WritesNothingWithoutASoundAnnouncement) {
    ExpectNoAnswer();
    {
        // The first entry is sound, but the malformed second one spoils the text. Unlike a damaged
        // device list, this counts as no answer.
        const auto instrument = Announce("eth0:192.168.1.10/24,eth1");
        ExpectNoAnswer();
    }
    const auto instrument = Announce("eth0:192.168.1.10/24");
    const sim::BroadcastSocket port_taken("host1", sim::kAnnouncementPort);
    ExpectNoAnswer();
}

}  // namespace
}  // namespace vexo::test
