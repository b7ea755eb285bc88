#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vexo {

// How a procedure with long pauses waits for the instrument. Tests pass one that only takes notes.
using Wait = std::function<void(std::chrono::microseconds)>;

inline void Sleep(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace vexo
