// The analogue signal generator.

#include "vexo/asg.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "transmit/asg/analogue_generator.hpp"

using namespace vexo;

// The defaults are the same for every device, so the slot is not read: null, empty or open, it serves.
int32_t ASG_ProfileDeInit(DeviceObject** /*slot*/, ASG_Profile* profile) {
    return Guarded({profile}, [&] { *profile = DefaultAsgProfile(); });
}

int32_t ASG_Configuration(DeviceObject** slot, const ASG_Profile* in, ASG_Profile* out, uint32_t* points) {
    return WithHandle(slot, {in, out, points}, [&](DeviceObject& device) {
        return vexo::ASG_Configuration(device.core, device.sig, *in, *out, *points);
    });
}
