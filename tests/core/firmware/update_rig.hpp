#pragma once

#include <gmock/gmock.h>

#include <random>

#include "simulator/usb/front.hpp"
#include "support/clock.hpp"
#include "support/status.hpp"
#include "tests/harness/rig.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::test {

// Bytes without a pattern, so that a piece in the wrong place shows.
inline sim::Bytes ImageOf(std::size_t size) {
    std::mt19937 random(size);
    sim::Bytes image(size);
    for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
    return image;
}

// What a progress figure looks like as it replaces the one before.
inline std::string Redrawn(std::initializer_list<const char*> figures) {
    std::string text;
    for (const char* figure : figures) text.append(7, '\b').append(figure);
    return text;
}

// An unopened instrument on USB, and a folder for its images. A broken protocol fails the test.
class UpdateRig {
public:
    explicit UpdateRig(const sim::Identity& identity = {}) : instrument(identity), usb_(instrument) {}
    ~UpdateRig() { EXPECT_THAT(instrument.Log().TakeViolations(), testing::IsEmpty()); }

    std::string Save(const sim::Bytes& image, const std::string& name = "image.bin") const {
        return folder.Write(name, std::string(image.begin(), image.end()));
    }

    // Calls `update` with the instrument's index and `arguments`, and keeps what it prints.
    template <typename... Parameters, typename... Arguments>
    Status Run(Status (*update)(std::uint32_t, Parameters...), const Arguments&... arguments) {
        testing::internal::CaptureStdout();
        const Status status = update(usb_.Index(), arguments...);
        printed = testing::internal::GetCapturedStdout();
        return status;
    }

    sim::Loaders Loaders() {
        return instrument.WithLoaders([](const sim::Loaders& loaders) { return loaders; });
    }

    std::size_t Transfers() { return instrument.Log().Transfers().size(); }
    void Fail(std::size_t transfer) { instrument.Faults().AtTransfer(transfer, sim::Fault::kFail); }
    void Unplug() { usb_.Unplug(); }

    ScratchDirectory folder;
    sim::Instrument instrument;
    std::string printed;
    std::vector<std::int64_t> pauses_ms;
    const Wait note_pause = [this](std::chrono::microseconds pause) {
        pauses_ms.push_back(pause.count() / 1000);
    };

private:
    sim::UsbFront usb_;
};

}  // namespace vexo::test
