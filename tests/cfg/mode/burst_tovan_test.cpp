// The burst through the running Config task on the tovan series (the cases
// are shared by both series).
#include "drv/fpga/drv_instance_manage.h"

namespace {
const int kSeries = DRV_SERIES_TOVAN;
}  // namespace

#define BURST_SUITE BurstTovan
#include "tests/cfg/mode/burst_cases.h"
