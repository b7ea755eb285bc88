// Spelling out the records that the instrument should be sent, and reading those that it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/harness/rig.hpp"

namespace vexo::test {

// A field of the record that the receiver was last configured with.
template <typename T>
T Sent(Rig& rig, std::size_t offset) {
    return sim::Get<T>(rig.Log().LastSent(sim::kConfigureRx), offset);
}

// Writes fields one behind the other from an offset on.
void PutAll(sim::Bytes& record, std::size_t offset, auto... fields) {
    ((sim::Put(record, offset, fields), offset += sizeof fields), ...);
}

struct RecordField {
    std::size_t offset;
    std::size_t bytes;
    std::int64_t value;
};

// The record with these fields written over it.
inline sim::Bytes With(sim::Bytes record, const std::vector<RecordField>& fields) {
    for (const auto& [offset, bytes, value] : fields) {
        for (std::size_t i = 0; i < bytes; ++i)
            record.at(offset + i) = static_cast<std::uint8_t>(value >> 8 * i);
    }
    return record;
}

}  // namespace vexo::test
