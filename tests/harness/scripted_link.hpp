#pragma once

#include <vector>

#include "core/bus/ethernet/byte_link.hpp"

namespace vexo::test {

// A link that delivers what it was given and then falls silent, without any waiting.
class ScriptedLink final : public ByteLink {
public:
    void Deliver(Bytes bytes) {
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(read_));
        read_ = 0;
        incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
    }
    // Delivers `bytes` once the next write has gone out, as an answer comes after its request, and after
    // what earlier calls gave for that write.
    void AnswerNextWrite(Bytes bytes) { answer_.insert(answer_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::vector<std::uint8_t>>& Writes() const { return writes_; }

    // By default the link, like one that cannot tell, says that nothing has arrived. After this, all that
    // was delivered and not yet read has.
    void ReportArrivals() { reports_arrivals_ = true; }

    Status Write(Bytes data, Deadline) override {
        writes_.emplace_back(data.begin(), data.end());
        Deliver(answer_);
        answer_.clear();
        return RC_Ok;
    }

    Status Read(MutableBytes data, Deadline) override {
        const Bytes taken = Unread().first(std::min(data.size(), Unread().size()));
        std::ranges::copy(taken, data.begin());
        read_ += taken.size();
        return taken.size() == data.size() ? RC_Ok : RC_SocketTimeout;
    }

    bool AwaitInput(Deadline) override { return !Unread().empty(); }

    Bytes Arrived() const override { return reports_arrivals_ ? Unread() : Bytes(); }

private:
    Bytes Unread() const { return Bytes(incoming_).subspan(read_); }

    std::vector<std::uint8_t> incoming_;
    std::size_t read_ = 0;
    bool reports_arrivals_ = false;
    std::vector<std::uint8_t> answer_;
    std::vector<std::vector<std::uint8_t>> writes_;
};

}  // namespace vexo::test
