/*
 * Derives an instrument's abilities and limits from its model and version numbers. The abilities
 * build on one another: a quadrature mixer implies an analyser, and an analyser implies a
 * transmitter, so widening one range of models changes the others too.
 */
#include "simulator/identity.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint16_t kAnalyserModel = 33;
constexpr std::uint16_t kWidebandModel = 80;

bool Within(int value, int first, int last) {
    return value >= first && value <= last;
}

int Major(std::uint32_t version) {
    return static_cast<int>(version >> 8 & 0xFF);
}

int Minor(std::uint32_t version) {
    return static_cast<int>(version & 0xFF);
}

}  // namespace

bool Identity::HasQuadratureMixer() const {
    return Within(model, 53, 59);
}

bool Identity::HasTransmitter() const {
    // Model 80 is the one that transmits without having an analyser.
    return HasAnalyser() || model == kWidebandModel;
}

bool Identity::HasAnalyser() const {
    return HasQuadratureMixer() || model == kAnalyserModel;
}

bool Identity::HasOldFirmware() const {
    return Major(fpga_version) < 55 || Minor(fpga_version) < 6 || Major(mcu_version) < 55 ||
           Minor(mcu_version) < 15;
}

bool Identity::TakesHopCount() const {
    // Holds from 55.26 on within major version 55; another major version does not qualify.
    return Major(mcu_version) == 55 && Minor(mcu_version) > 25;
}

double Identity::SampleRateHz() const {
    // Both ends of each range count: models 12 and 13 run at 125 MHz, and the default model 60
    // falls through to 100 MHz.
    const bool fast = HasQuadratureMixer() || Within(model, 12, 13) || Within(model, 22, 23) || model == 61 ||
                      Within(model, 90, 95);
    return fast ? 125e6 : 100e6;
}

double Identity::TopFrequencyHz() const {
    // Models 53 to 59 are analysers as well, so they are settled before the test for model 33.
    if (HasQuadratureMixer()) return 6.37e9;
    return model == kAnalyserModel ? 10e9 : 9.5e9;
}

std::uint32_t Identity::SamplesPerMemoryWord() const {
    return model == kWidebandModel ? 8 : 2;
}

}  // namespace vexo::sim
