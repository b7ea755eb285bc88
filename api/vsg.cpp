// The vector signal generator.

#include "vexo/vsg.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "transmit/vsg/download.hpp"

using namespace vexo;

namespace {

// Has `send` transfer `bytes` from the host's memory, and reports the addresses.
Status DownloadArrays(DeviceObject& device, size_t bytes, uint32_t& start_address, uint32_t& end_address,
                      const auto& send) {
    if (bytes > kMaxTransferBytes) return RC_NotSupported;
    const Status status = send();
    start_address = device.vsg.start_address;
    end_address = LastAddressWritten(device.sig);
    return status;
}

}  // namespace

int32_t VSG_ProfileDeInit(DeviceObject** slot, VSG_Profile* profile) {
    return WithHandle(slot, {profile}, [&](DeviceObject& device) {
        device.vsg.private_param = DefaultVsgPrivateParam();
        *profile = DefaultVsgProfile(device.core.traits.transmitter);
    });
}

int32_t VSG_PrivateParamDeInit(DeviceObject** slot, VSG_PrivateParam* params) {
    return WithHandle(slot, {params}, [&](DeviceObject& device) {
        *params = device.vsg.private_param = DefaultVsgPrivateParam();
    });
}

int32_t VSG_UpdatePrivateParam(DeviceObject** slot, const VSG_PrivateParam* params) {
    return WithHandle(slot, {params}, [&](DeviceObject& device) {
        vexo::VSG_UpdatePrivateParam(device.sig, device.vsg, *params);
    });
}

int32_t VSG_Configuration(DeviceObject** slot, const VSG_Profile* in, VSG_Profile* out) {
    return WithHandle(slot, {in, out}, [&](DeviceObject& device) {
        return vexo::VSG_Configuration(device.core, device.sig, device.vsg, *in, *out);
    });
}

int32_t VSG_Download_SetStartAddress(DeviceObject** slot, uint32_t address, uint32_t /*unused*/) {
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return vexo::VSG_Download_SetStartAddress(device.core, device.sig, device.vsg, address);
    });
}

int32_t VSG_Download_IQFile(DeviceObject** slot, const char* path, VSG_DownloadRecord* record) {
    return WithHandle(slot, {path, record}, [&](DeviceObject& device) {
        return vexo::VSG_Download_IQFile(device.core.bus, device.sig, device.vsg.start_address, path,
                                         *record);
    });
}

int32_t VSG_Download_IQFiles(DeviceObject** slot, const char* paths, VSG_DownloadRecord* records,
                             uint32_t count) {
    if (count == 0) return WithHandle(slot, {}, [](DeviceObject&) {});
    return WithHandle(slot, {paths, records}, [&](DeviceObject& device) {
        return vexo::VSG_Download_IQFiles(device.core.bus, device.sig, device.vsg.start_address, paths,
                                          {records, count});
    });
}

int32_t VSG_Download_IQData(DeviceObject** slot, const int16_t* i, const int16_t* q, uint32_t samples,
                            uint32_t* start_address, uint32_t* end_address) {
    return WithHandle(slot, {i, q, start_address, end_address}, [&](DeviceObject& device) {
        return DownloadArrays(device, 2 * sizeof(int16_t) * samples, *start_address, *end_address, [&] {
            return vexo::VSG_Download_IQData(device.core.bus, device.sig, {i, samples}, {q, samples});
        });
    });
}

int32_t VSG_Download_IQData_Interleave(DeviceObject** slot, const void* iq, uint32_t values,
                                       uint32_t* start_address, uint32_t* end_address) {
    return WithHandle(slot, {iq, start_address, end_address}, [&](DeviceObject& device) {
        const Bytes data(static_cast<const uint8_t*>(iq), sizeof(int16_t) * values);
        return DownloadArrays(device, data.size(), *start_address, *end_address,
                              [&] { return vexo::SIG_SendIQStream(device.core.bus, device.sig, data); });
    });
}

int32_t VSG_UpdateHeaderTailSize(DeviceObject** slot, uint32_t* header, uint32_t* tail) {
    return SIG_UpdateHeaderTailSize(slot, header, tail);
}

int32_t VSG_BusTriggerStart(DeviceObject** slot) {
    return SIG_BusTriggerStart(slot);
}
