// Two network namespaces, the host's and the instruments', joined by two cables:
//
//     host0  10.1.0.1/16                        wire0  10.1.0.2/16
//     host1  192.168.7.1/25, 172.20.0.1/24      wire1  as the test says
//
// The calling thread moves into the host's and never returns to the machine's own network. Whatever goes
// wrong on the way throws, so a test that has this fixture cannot send or hear anything outside.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace vexo::test {

// A new network namespace, which the calling thread enters.
class NetworkNamespace {
public:
    NetworkNamespace() {
        if (unshare(CLONE_NEWNET) != 0) UnshareWithoutPrivilege();
        descriptor_ = open("/proc/thread-self/ns/net", O_RDONLY);
        Require(descriptor_ >= 0, "open the namespace");
        // The filter would drop what comes from a foreign subnet.
        SwitchOff("/proc/sys/net/ipv4/conf/all/rp_filter");
        SwitchOff("/proc/sys/net/ipv4/conf/default/rp_filter");
    }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;
    ~NetworkNamespace() { close(descriptor_); }

    void Enter() const { Require(setns(descriptor_, CLONE_NEWNET) == 0, "enter the namespace"); }

    // What `ip` knows this namespace by. It inherits the descriptor.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

    // Enters the namespace and runs lines of `ip` commands there.
    void Configure(const std::string& commands) const {
        Enter();
        const std::string script = "PATH=$PATH:/usr/sbin:/sbin ip -batch - <<END\n" + commands + "\nEND";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("ip refused: " + commands);
    }

private:
    static void Require(bool done, const std::string& action) {
        if (!done) throw std::system_error(errno, std::generic_category(), "cannot " + action);
    }

    static void Write(const std::string& path, const std::string& text) {
        Require((std::ofstream(path) << text << std::flush).good(), "write " + path);
    }

    // Containers mount these settings read-only, which does no harm if they are off already.
    static void SwitchOff(const std::string& path) {
        if (std::ifstream(path).get() != '0') Write(path, "0");
    }

    // Anyone is root in a user namespace of their own. Only a process with a single thread can make one.
    static void UnshareWithoutPrivilege() {
        const std::string user = std::to_string(geteuid());
        Require(unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0, "make a network namespace");
        Write("/proc/self/uid_map", "0 " + user + " 1");
    }

    int descriptor_ = -1;
};

class PrivateNetwork : public testing::Test {
protected:
    explicit PrivateNetwork(const std::string& wire1_address) {
        host_.Configure("link add host0 type veth peer name wire0 netns " + instruments_.Path() +
                        "\nlink add host1 type veth peer name wire1 netns " + instruments_.Path());
        instruments_.Configure("address add " + wire1_address + R"( dev wire1
                               address add 10.1.0.2/16 dev wire0
                               link set wire0 up
                               link set wire1 up)");
        host_.Configure(R"(address add 10.1.0.1/16 dev host0
                           address add 192.168.7.1/25 dev host1
                           address add 172.20.0.1/24 dev host1 label host1:extra
                           link set lo up
                           link set host0 up
                           link set host1 up)");
    }

    // Builds a piece of the simulator at the far end of the cables.
    template <typename Equipment, typename... Arguments>
    std::unique_ptr<Equipment> Connect(Arguments&&... arguments) const {
        instruments_.Enter();
        auto equipment = std::make_unique<Equipment>(std::forward<Arguments>(arguments)...);
        host_.Enter();
        return equipment;
    }

    // Takes away a host interface's addresses.
    void Unconfigure(const std::string& interface) const {
        host_.Configure("address flush dev " + interface);
    }

private:
    NetworkNamespace instruments_;
    NetworkNamespace host_;
};

}  // namespace vexo::test
