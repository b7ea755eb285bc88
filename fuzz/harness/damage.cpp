/*
 * Spoils messages as planned patches direct. Apply decides which patches are due for a message,
 * Strike turns a patch's place into an offset, and Overwrite changes the bytes there.
 */
#include "fuzz/harness/damage.hpp"

#include <cstring>

#include "core/bus/packet.hpp"

namespace vexo::fuzz {
namespace {

void Overwrite(MutableBytes message, std::size_t offset, const Patch& patch, bool add = false) {
    const std::size_t size = std::min<std::size_t>(patch.bytes, sizeof patch.value);
    // Offsets arrive unchecked, and one taken from the trailer of a short message may have wrapped
    // around. Comparing by subtraction cannot overflow.
    if (offset >= message.size() || size > message.size() - offset) return;
    std::uint32_t value = 0;
    if (add) std::memcpy(&value, &message[offset], size);
    value += patch.value;
    std::memcpy(&message[offset], &value, size);
}

bool Strike(const Patch& patch, std::vector<std::uint8_t>& message) {
    const std::size_t in_trailer = message.size() - kTrailerBytes + patch.place;
    // For 1000 bytes, place 128 gives offset 500. As place is at most 255, the result stays below
    // the size of a message that is not empty.
    const std::size_t anywhere = message.size() * patch.place / 256;
    switch (patch.kind % Patch::kKindCount) {
        case Patch::kHead: Overwrite(message, patch.place, patch); break;
        case Patch::kTrailer: Overwrite(message, in_trailer, patch); break;
        case Patch::kNudge: Overwrite(message, in_trailer, patch, true); break;
        case Patch::kAnywhere: Overwrite(message, anywhere, patch); break;
        case Patch::kCut: message.resize(anywhere); break;
        default: return false;
    }
    return true;
}

}  // namespace

// With `spared` 2 and `struck` 3, a patch hits the third to fifth messages. The loop goes on after
// a loss, so that the other patches' counters keep step.
bool Damage::Apply(std::vector<std::uint8_t>& message) {
    bool arrives = true;
    for (Patch& patch : patches_) {
        if (patch.spared > 0) {
            --patch.spared;
        } else if (patch.struck > 0) {
            --patch.struck;
            arrives &= Strike(patch, message);
        }
    }
    return arrives;
}

}  // namespace vexo::fuzz
