/*
 * Accepts connections on its own thread and serves each to its end before taking the next. The
 * mutex guards the flag and the current connection, so that Unplug can abort a connection while
 * ServeConnection is using it.
 */
#include "simulator/tcp/front.hpp"

#include <utility>

#include "simulator/tcp/connection.hpp"

namespace vexo::sim {

TcpFront::TcpFront(Instrument& instrument, const TcpOptions& options)
    : listener_(Socket::Listen(options.ipv6, options.port)),
      port_(listener_.Port()),
      thread_([this, &instrument, options] { Serve(instrument, options); }) {}

TcpFront::~TcpFront() {
    Unplug();
}

void TcpFront::Unplug() {
    const std::lock_guard lock(mutex_);
    if (std::exchange(unplugged_, true)) return;
    listener_.Abort();
    if (connection_) connection_->Abort();
}

void TcpFront::Serve(Instrument& instrument, const TcpOptions& options) {
    while (std::optional<Socket> accepted = listener_.Accept()) {
        std::unique_lock lock(mutex_);
        // An unplug between the accept and the lock found no connection to abort, so this one is
        // dropped unserved.
        if (unplugged_) return;
        const Socket& connection = connection_.emplace(std::move(*accepted));
        lock.unlock();
        ServeConnection(instrument, connection, options);
        lock.lock();
        connection_.reset();
    }
}

}  // namespace vexo::sim
