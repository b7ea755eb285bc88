// What befalls the instrument's messages on their way. A few bytes of input spoil a valid message of any
// size, and leave enough of it intact to get past the first checks.
#pragma once

#include <cstdint>
#include <vector>

namespace vexo::fuzz {

struct Patch {
    enum Kind : std::uint8_t {
        kHead,      // `place` bytes into the message
        kTrailer,   // `place` bytes into a packet's trailer
        kNudge,     // the same, but `value` is added to what is there
        kAnywhere,  // `place` 256ths of the way through
        kCut,       // the message ends there
        kLose,      // the message never comes
        kKindCount
    };

    std::uint8_t spared;  // messages that pass first
    std::uint8_t struck;  // messages that it then applies to
    std::uint8_t kind : 5;
    std::uint8_t bytes : 3;  // of `value`, up to four
    std::uint8_t place;
    std::uint32_t value;
};

class Damage {
public:
    void Plan(const Patch& patch) { patches_.push_back(patch); }

    // False if the message is lost.
    bool Apply(std::vector<std::uint8_t>& message);

private:
    std::vector<Patch> patches_;
};

}  // namespace vexo::fuzz
