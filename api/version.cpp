#include "vexo/common.h"

int32_t Get_APIVersion(void) {
    return 14116;
}
