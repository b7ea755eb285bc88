#pragma once

#include <cstdint>

#include "vexo/common.h"

namespace vexo {

// An ApiReturnCode, or a status word of the instrument's that is handed on unchanged.
using Status = std::int32_t;

// Any failure becomes `failure`.
constexpr Status FailAs(Status status, Status failure) {
    return status == RC_Ok ? RC_Ok : failure;
}

// An over-range is only a warning.
constexpr bool IsOkOrOverRange(Status status) {
    return status == RC_Ok || status == RC_OverRange;
}

constexpr bool IsSocketCode(Status status) {
    return status == RC_SocketConnectionReset || status == RC_SocketTimeout || status == RC_NetNoAnswer;
}

// Like FailAs, but a socket code survives, so that the host can tell a lost link from a refusal.
constexpr Status SocketCodeOr(Status status, Status failure) {
    return IsSocketCode(status) ? status : FailAs(status, failure);
}

}  // namespace vexo

// Runs one step of a procedure and returns its status from the procedure if it failed.
#define VEXO_TRY(...)                                                                                      \
    do {                                                                                                   \
        if (const ::vexo::Status step_status_ = (__VA_ARGS__); step_status_ != RC_Ok) return step_status_; \
    } while (false)
