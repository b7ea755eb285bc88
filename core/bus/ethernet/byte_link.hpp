#pragma once

#include <chrono>

#include "support/status.hpp"
#include "support/wire.hpp"

namespace vexo {

using Deadline = std::chrono::steady_clock::time_point;

// A stream of bytes to an instrument and back.
class ByteLink {
public:
    virtual ~ByteLink() = default;

    // RC_SocketConnectionReset if the connection is reset or broken, else RC_SocketTimeout on failure.
    virtual Status Write(Bytes data, Deadline deadline) = 0;

    // Fills `data`, or fails with RC_SocketTimeout after taking an unknown part of it.
    virtual Status Read(MutableBytes data, Deadline deadline) = 0;

    // Takes nothing. True once a read has anything to find, even an end; false if the deadline comes first.
    virtual bool AwaitInput(Deadline deadline) = 0;

    // What has come and is still unread, as far as the link knows without asking the system. It may be less
    // than has come, or nothing at all on a link that cannot tell.
    virtual Bytes Arrived() const { return {}; }

    // Takes, without waiting, what has come beyond Arrived(), as far as the link has room. One system call.
    virtual void Gather() {}
};

}  // namespace vexo
