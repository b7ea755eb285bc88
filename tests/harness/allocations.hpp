#pragma once

#include <cstddef>
#include <functional>

namespace vexo::test {

// How often `action` calls operator new on this thread, inside the shared library too.
std::size_t CountAllocations(const std::function<void()>& action);

}  // namespace vexo::test
