#pragma once

#include <deque>
#include <vector>

#include "core/bus/ethernet/byte_link.hpp"

namespace vexo::test {

// A link that delivers what it was given and then falls silent, without any waiting.
class ScriptedLink final : public ByteLink {
public:
    void Deliver(Bytes bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::vector<std::uint8_t>>& Writes() const { return writes_; }

    Status Write(Bytes data, Deadline) override {
        writes_.emplace_back(data.begin(), data.end());
        return RC_Ok;
    }

    Status Read(MutableBytes data, Deadline) override {
        const auto taken = static_cast<std::ptrdiff_t>(std::min(data.size(), incoming_.size()));
        std::copy_n(incoming_.begin(), taken, data.begin());
        incoming_.erase(incoming_.begin(), incoming_.begin() + taken);
        return taken == std::ssize(data) ? RC_Ok : RC_SocketTimeout;
    }

    bool AwaitInput(Deadline) override { return !incoming_.empty(); }

private:
    std::deque<std::uint8_t> incoming_;
    std::vector<std::vector<std::uint8_t>> writes_;
};

}  // namespace vexo::test
