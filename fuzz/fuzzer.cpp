// vexo_fuzzer --target=NAME [libFuzzer's arguments]

#include <cmath>
#include <random>

#include "fuzz/harness/target.hpp"

using vexo::fuzz::Target;

namespace {

const Target* target = nullptr;

template <typename T>
void OverwriteField(vexo::MutableBytes input, std::minstd_rand& random, T value) {
    vexo::WireWriter{input}(random() % (input.size() / sizeof value) * sizeof value, value);
}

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

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

// Most inputs are records. Changing bytes seldom makes another valid selector or a plausible frequency, so
// some of the time this writes one.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
    std::minstd_rand random(seed);
    if (size < sizeof(double) || random() % 5 >= 2) return LLVMFuzzerMutate(data, size, max_size);
    if (random() % 2 == 0) {
        OverwriteField({data, size}, random, std::uniform_int_distribution<std::uint32_t>(0, 10)(random));
    } else {
        OverwriteField({data, size}, random,
                       std::pow(10, std::uniform_real_distribution(-4.0, 10.0)(random)));
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target->run(vexo::fuzz::Input({data, size}));
    return 0;
}
