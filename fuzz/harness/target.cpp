#include "fuzz/harness/target.hpp"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "core/calibration/scanner.hpp"
#include "simulator/violation.hpp"

namespace vexo::fuzz {
namespace {

std::map<std::string_view, const Target*>& Targets() {
    static std::map<std::string_view, const Target*> targets;
    return targets;
}

}  // namespace

Target::Target(std::string_view name, Run run_one, Seeds make_seeds) : run(run_one), seeds(make_seeds) {
    Targets()[name] = this;
}

const Target& Target::Named(std::string_view name) {
    Expect(Targets().contains(name), "there is no such target");
    return *Targets()[name];
}

void Expect(bool holds, std::string_view otherwise) {
    if (holds) return;
    std::cerr << "FAILED: " << otherwise << '\n';
    std::abort();
}

}  // namespace vexo::fuzz

// An export turns any exception into RC_Failed, which would hide that a check is missing. Every catch clause
// begins with a call of this function, so standing in for it shows what was caught. Only a calibration file
// and the simulator have a right to refuse by throwing. For the place of the throw, use gdb's `catch throw`.
extern "C" void* __cxxabiv1::__cxa_begin_catch(void* exception) noexcept {
    static const auto begin_catch = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_NEXT, __func__));
    void* const caught = begin_catch(exception);
    const std::type_info& type = *__cxa_current_exception_type();
    vexo::fuzz::Expect(type == typeid(vexo::CalFileError) || type == typeid(vexo::sim::Violation),
                       std::string("caught an exception of type ") + type.name());
    return caught;
}
