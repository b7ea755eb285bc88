#include "core/network/ip_setting.hpp"

#include <gmock/gmock.h>

#include "simulator/network/announcer.hpp"
#include "simulator/network/ip_responder.hpp"
#include "tests/core/network/private_network.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using namespace std::chrono_literals;
using sim::IpResponder;
using testing::_;
using testing::AnyOf;
using testing::ElementsAre;
using testing::Ge;
using testing::Pair;

constexpr std::uint64_t kId = 0x0807060504030201;
constexpr auto kAddress = std::bit_cast<std::uint32_t>(IPv4{192, 168, 7, 50});
constexpr auto kMask = std::bit_cast<std::uint32_t>(IPv4{255, 255, 255, 128});
const sim::Bytes kNewSettings{192, 168, 7, 50, 255, 255, 255, 128};

// The instrument is on a subnet that the host has no address in.
class IpSetting : public PrivateNetwork {
protected:
    IpSetting() : PrivateNetwork("169.254.3.3/16") {}

    // An acknowledgement that is due must come within `wait`, on a busy machine too.
    int Set(const std::string& wire, IpResponder::Behaviour behaviour,
            std::chrono::milliseconds wait = 500ms) {
        behaviour.id = kId;
        const auto instrument = Connect<IpResponder>(wire, behaviour);
        const Status status = Device_SetNetworkDeviceIP({kId, kAddress, kMask}, {wait, 3 * wait});
        record_ = instrument->Finish();
        return status;
    }

    std::vector<int> TypesSent() const {
        std::vector<int> types;
        for (const auto& datagram : record_.sent_by_host) types.push_back(datagram.bytes.at(0));
        return types;
    }

    // The types in the order sent, each with how many times it went in a row. A packet whose answer is late
    // is sent again, so only the order and the limits on resends are certain.
    std::vector<std::pair<int, int>> RunsSent() const {
        std::vector<std::pair<int, int>> runs;
        for (const int type : TypesSent()) {
            if (runs.empty() || runs.back().first != type) runs.emplace_back(type, 0);
            ++runs.back().second;
        }
        return runs;
    }

    const sim::Bytes& FirstSent(int type) const {
        const auto found = std::ranges::find(record_.sent_by_host, type,
                                             [](const auto& datagram) { return int{datagram.bytes.at(0)}; });
        if (found == record_.sent_by_host.end()) throw std::runtime_error("no such datagram");
        return found->bytes;
    }

    IpResponder::Record record_;
};

TEST_F(IpSetting, SendsTheRequestAndAcknowledgesTheReply) {
    const auto instrument = Connect<IpResponder>("wire0", IpResponder::Behaviour{.id = kId});
    EXPECT_EQ(::Device_SetNetworkDeviceIP(kId, &kAddress, &kMask), RC_Ok);

    record_ = instrument->Finish();
    EXPECT_EQ(record_.applied, kNewSettings);
    // Request and completion share three resends, the reply's acknowledgement has three of its own, and the
    // last packet goes three times in any case.
    const auto runs = RunsSent();
    ASSERT_THAT(runs, ElementsAre(Pair(1, _), Pair(5, _), Pair(3, _), Pair(7, 3)));
    EXPECT_LE(runs[0].second + runs[1].second, 5);
    EXPECT_LE(runs[2].second, 4);
    EXPECT_EQ(record_.sent_by_host[0].source, "10.1.0.1:50003");
    EXPECT_THAT(std::span(record_.sent_by_host[0].bytes).first(37),
                ElementsAre(1, 24, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,          // header
                            0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,  // reserved, id
                            192, 168, 7, 50, 255, 255, 255, 128));
    EXPECT_EQ(FirstSent(5).size(), 17U);
    EXPECT_EQ(FirstSent(3).size(), 17U);
}

TEST_F(IpSetting, ReachesAForeignSubnetOnTheSecondInterfaceThroughLossAndNoise) {
    const std::map<IpResponder::Type, int> losses{
        {IpResponder::kData, 1}, {IpResponder::kCompletion, 1}, {IpResponder::kDataAck, 2}};
    EXPECT_EQ(Set("wire1", {.losses = losses, .noisy = true}), RC_Ok);
    EXPECT_EQ(record_.applied, kNewSettings);
}

TEST_F(IpSetting, TriesEachAddressFourTimes) {
    Unconfigure("host0");
    EXPECT_EQ(Set("wire1", {.losses = {{IpResponder::kData, 99}}}, 20ms), RC_NetSetIPNoAnswer);
    ASSERT_EQ(TypesSent(), std::vector(8, 1));
    EXPECT_EQ(record_.sent_by_host[3].source, "192.168.7.1:50003");
    EXPECT_EQ(record_.sent_by_host[4].source, "172.20.0.1:50003");
}

TEST_F(IpSetting, RequestAndCompletionShareTheirResends) {
    Unconfigure("host1");
    EXPECT_EQ(Set("wire0", {.losses = {{IpResponder::kData, 2}, {IpResponder::kCompletion, 2}}}),
              RC_NetSetIPNoAnswer);
    // The third request is heard. If its acknowledgement is late the request goes a fourth time, which
    // leaves one completion fewer; if later still, none.
    const auto runs = RunsSent();
    ASSERT_THAT(runs, AnyOf(ElementsAre(Pair(1, Ge(3))), ElementsAre(Pair(1, Ge(3)), Pair(5, _))));
    if (runs.size() == 1) {
        EXPECT_EQ(runs[0].second, 4);
    } else {
        EXPECT_EQ(runs[0].second + runs[1].second, 5);
    }
}

TEST_F(IpSetting, ReportsTheInstrumentsStatus) {
    const std::pair<std::int8_t, int> cases[] = {
        {1, 10065}, {2, 10065}, {5, 10068}, {-3, 10073}, {-128, 10198}};
    for (const auto& [status, code] : cases) EXPECT_EQ(Set("wire0", {.status = status}), code);
}

TEST_F(IpSetting, AReplyThatIsLostOrNeverCompletedIsInvalid) {
    EXPECT_EQ(Set("wire0", {.status = std::nullopt}), RC_NetReplyInvalid);
    EXPECT_EQ(Set("wire0", {.losses = {{IpResponder::kDataAck, 4}}}), RC_NetReplyInvalid);
}

TEST_F(IpSetting, SkipsInterfacesWhosePortIsTaken) {
    const sim::BroadcastSocket on_first("host0", sim::kIpSettingPort);
    EXPECT_EQ(Set("wire1", {}), RC_Ok);
    const sim::BroadcastSocket on_second("host1", sim::kIpSettingPort);
    EXPECT_EQ(Set("wire1", {}), RC_NetSetIPNoAnswer);
}

TEST_F(IpSetting, FindsTheInstrumentByItsCurrentAddress) {
    const IPv4 current{10, 1, 0, 2};
    const auto set_by = [](const IPv4& address) {
        const auto word = std::bit_cast<std::uint32_t>(address);
        return ::Device_SetNetworkDeviceIP_PM1(&word, &kAddress, &kMask);
    };
    {
        const auto damaged = Connect<sim::Announcer>("wire0", sim::kDiscoveryPort, sim::Bytes{1});
        EXPECT_EQ(set_by(current), RC_NetReplyInvalid);
    }
    const auto announcer = Connect<sim::Announcer>("wire0", sim::kDiscoveryPort,
                                                   sim::DeviceList({{7, {10, 1, 0, 3}}, {kId, current}}));
    const auto instrument = Connect<IpResponder>("wire0", IpResponder::Behaviour{.id = kId});
    EXPECT_EQ(set_by({0, 0, 0, 0}), RC_NetDeviceNotFound);
    EXPECT_EQ(set_by(current), RC_Ok);
    EXPECT_EQ(instrument->Finish().applied, kNewSettings);
}

}  // namespace
}  // namespace vexo::test
