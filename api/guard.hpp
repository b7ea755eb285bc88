// The C boundary. Every export goes through Guarded or WithHandle:
//
//     int32_t SWP_ProfileDeInit(DeviceObject** slot, SWP_Profile* profile) {
//         return WithHandle(slot, {profile}, [&](DeviceObject& device) { *profile = ...; });
//     }
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <type_traits>

#include "support/status.hpp"

namespace vexo {

// The pointers that a call cannot do without.
using Required = std::initializer_list<const void*>;

// An array's address among the Required: one of no elements may be null, as an empty std::vector's is.
inline const void* ArrayOf(const void* first, std::size_t count) {
    static constexpr char kNothingToRead = 0;
    return count == 0 ? &kNothingToRead : first;
}

// Runs `body` and returns its status, or RC_Ok if it has none. A null pointer or an exception is RC_Failed.
template <typename Body>
Status Guarded(Required pointers, Body&& body) {
    if (std::ranges::find(pointers, nullptr) != pointers.end()) return RC_Failed;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return RC_Ok;
        } else {
            return body();
        }
    } catch (...) {
        // No exception object means that the host cancelled this thread. Swallowing that would abort it.
        if (!std::current_exception()) throw;
        return RC_Failed;
    }
}

// Like Guarded, for a body that takes the object in a handle slot. An empty slot is RC_Failed.
template <typename Object, typename Body>
Status WithHandle(Object* const* slot, Required pointers, Body&& body) {
    if (slot == nullptr || *slot == nullptr) return RC_Failed;
    return Guarded(pointers, [&] { return body(**slot); });
}

}  // namespace vexo
