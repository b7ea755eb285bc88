// vexo_fuzzer --target=NAME [libFuzzer's arguments]

#include "fuzz/harness/target.hpp"

using vexo::fuzz::Target;

namespace {

const Target* target = nullptr;

}  // namespace

// libFuzzer passes over arguments that begin with two dashes.
extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
    constexpr std::string_view kOption = "--target=";
    std::string_view name;
    for (const std::string_view argument : std::span(*arguments, *count)) {
        if (argument.starts_with(kOption)) name = argument.substr(kOption.size());
    }
    target = &Target::Named(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target->run(vexo::fuzz::Input({data, size}));
    return 0;
}
