// vexo_sim: a simulated instrument on the loopback interface, with a few tones at its input.
// It prints its port on a line of its own once it is ready, and serves until it is interrupted.

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "simulator/cal_files.hpp"
#include "simulator/instrument.hpp"
#include "simulator/tcp/front.hpp"

namespace vexo::sim {
namespace {

constexpr const char* kUsage = "usage: vexo_sim CALIBRATION_FOLDER [PORT [MODEL]]";

std::uint16_t ParseNumber(std::string_view text) {
    std::uint16_t number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    if (error != std::errc{} || end != text.end()) throw std::invalid_argument(kUsage);
    return number;
}

// Before any thread starts, so that all of them leave these signals to sigwait.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

int Run(std::span<char*> arguments) {
    if (arguments.empty() || arguments.size() > 3 || arguments[0][0] == '-') {
        throw std::invalid_argument(kUsage);
    }
    TcpOptions options;
    Identity identity;
    if (arguments.size() > 1) options.port = ParseNumber(arguments[1]);
    if (arguments.size() > 2) identity.model = ParseNumber(arguments[2]);

    Instrument instrument(identity);
    instrument.Log().SetRecording(false);
    instrument.SetScene({.tones = {{433.92e6, -45}, {1e9, -20}, {2.44e9, -35}}});
    WriteCalFiles(instrument.Response(), arguments[0]);

    const sigset_t stop_signals = BlockStopSignals();
    const TcpFront front(instrument, options);
    std::cout << front.Port() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);

    const std::vector<std::string> violations = instrument.Log().TakeViolations();
    for (const std::string& violation : violations) std::cerr << "vexo_sim: refused " << violation << '\n';
    return violations.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace vexo::sim

int main(int argc, char** argv) {
    try {
        return vexo::sim::Run({argv + 1, argv + argc});
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
