// Every export is given each of its pointers as null in turn, and an empty handle slot. The network calls
// broadcast when a guard is missing, so all of it runs in a network of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "tests/api/every_mode.hpp"
#include "tests/core/network/private_network.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

template <typename T>
constexpr bool kIsSlot =
    std::is_same_v<T, DeviceObject**> || std::is_same_v<T, DspState**> || std::is_same_v<T, AsdState**>;

class NullPointers : public PrivateNetwork {
protected:
    NullPointers() : PrivateNetwork("169.254.3.3/16") {}

    void SetUp() override {
        for (const HostStep& step : UseEveryMode(rig_, Link::kEthernet)) ASSERT_EQ(step.run(), RC_Ok);
        std::get<DeviceObject*>(handles_) = *rig_.Handle();
        ASSERT_EQ(DSP_Open(&std::get<DspState*>(handles_)), RC_Ok);
        ASD_Open(&std::get<AsdState*>(handles_));
    }

    void TearDown() override {
        DSP_Close(&std::get<DspState*>(handles_));
        ASD_Close(&std::get<AsdState*>(handles_));
    }

    template <typename Result, typename... Parameters>
    void Check(const char* name, Result (*function)(Parameters...)) {
        const auto call = [&]<std::size_t... Index>([[maybe_unused]] std::size_t null,
                                                    std::index_sequence<Index...>) {
            return function((Index == null ? Parameters{} : Usable<Parameters>())...);
        };
        ExpectFailures(
            name, {std::is_pointer_v<Parameters>...}, (kIsSlot<Parameters> || ...), [&](std::size_t null) {
                if constexpr (std::is_void_v<Result>) {
                    call(null, std::index_sequence_for<Parameters...>());
                    return std::int32_t{RC_Failed};
                } else {
                    return static_cast<std::int32_t>(call(null, std::index_sequence_for<Parameters...>()));
                }
            });
    }

private:
    // An IPv6 address has no mask, these defaults are the same for every device, and a block of no samples
    // (which a stream of zeros is) needs no array for them.
    inline static const std::set<std::pair<std::string_view, std::size_t>> kOptional{
        {"ASG_ProfileDeInit", 0},
        {"Device_SetIPAddr", 3},
        {"Device_ChangeIPAddr", 3},
        {"ASD_Demodulate_FM", 3},
        {"ASD_Demodulate_AM", 1}};
    // Defaults that are the same for every device serve whatever the slot holds.
    inline static const std::set<std::string_view> kNeedNoDevice{"ASG_ProfileDeInit"};

    template <typename T>
    T Usable() {
        if constexpr (kIsSlot<T>) {
            return &std::get<std::remove_pointer_t<T>>(handles_);
        } else if constexpr (std::is_same_v<T, const std::int32_t*>) {
            return &kOneElement;  // a count, so that a null array is missing and not empty
        } else if constexpr (std::is_pointer_v<T>) {
            return static_cast<T>(static_cast<void*>(zeros_.data()));
        } else {
            return 1;
        }
    }

    // `call` takes the number of the argument that is to be null.
    void ExpectFailures(std::string_view name, std::initializer_list<bool> is_pointer, bool takes_slot,
                        const std::function<std::int32_t(std::size_t)>& call) {
        for (std::size_t null = 0; null < is_pointer.size(); ++null) {
            if (!is_pointer.begin()[null] || kOptional.contains({name, null})) continue;
            EXPECT_EQ(call(null), RC_Failed) << name << ", argument " << null;
        }
        if (takes_slot && !name.ends_with("Open")) {
            const auto handles = std::exchange(handles_, {});
            if (kNeedNoDevice.contains(name)) {
                EXPECT_EQ(call(is_pointer.size()), RC_Ok) << name << ", empty slot";
                std::ranges::fill(zeros_, 0);  // which it wrote into
            } else {
                EXPECT_EQ(call(is_pointer.size()), RC_Failed) << name << ", empty slot";
            }
            handles_ = handles;
        }
    }

    Rig rig_{Link::kEthernet, kModelWithEveryMode};
    std::tuple<DeviceObject*, DspState*, AsdState*> handles_;
    std::vector<double> zeros_ = std::vector<double>(1 << 16);
    static constexpr std::int32_t kOneElement = 1;
};

TEST_F(NullPointers, FailEveryExportAndCrashNone) {
#define VEXO_EXPORT(name) Check(#name, name);
#include "exports.inc"
}

}  // namespace
}  // namespace vexo::test
