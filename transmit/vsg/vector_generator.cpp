/*
 * Configures the signal source as a vector generator and sets where its downloads begin. The
 * private parameters are kept in the generator's state because each configuration starts from
 * defaults and must apply them afresh.
 */
#include "transmit/vsg/vector_generator.hpp"

#include <tuple>

namespace vexo {

void VSG_UpdatePrivateParam(SigState& source, VsgState& generator, const VSG_PrivateParam& params) {
    generator.private_param = params;
    ApplyPrivateParam(params, source.profile);
}

Status VSG_Configuration(DeviceCore& core, SigState& source, const VsgState& generator, const VSG_Profile& in,
                         VSG_Profile& out) {
    if (!core.traits.transmitter.plays_waveforms) return RC_ModelNotSupported;
    SIG_Profile wanted = DefaultSigProfile(core);
    ApplyPrivateParam(generator.private_param, wanted);
    ApplyVsgProfile(in, wanted);

    const Status status = SIG_Configuration(core, source, wanted);
    // Reports the source's own profile, not `wanted`, and leaves `out` alone if nothing was
    // applied.
    if (WasApplied(status)) out = ToVsgProfile(source.profile);
    return status;
}

Status VSG_Download_SetStartAddress(DeviceCore& core, SigState& source, VsgState& generator,
                                    std::uint32_t address) {
    // The counter restarts here too, as LastAddressWritten is derived from it.
    generator.start_address = source.word_counter = address;
    source.record.download_start_word = AddressWord(address, core.traits.transmitter);
    // What the instrument reads back decides, whatever becomes of the instruction.
    std::ignore = Instruct(core.bus, source, InstructionCode::Device_UpdateDownloadAddress);

    constexpr int kAttempts = 5;
    // Only a differing address is asked for again, up to five times in all; a failed query returns
    // at once.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        RegisterQueryReply reply;
        VEXO_TRY(Bus_Query(core.bus, Reg_DownloadAddress, reply));
        if (DecodeDownloadAddress(reply) == source.record.download_start_word) return RC_Ok;
    }
    return RC_DownloadAddressMismatch;
}

}  // namespace vexo
