// The burst through the running Config task on the mirel series (the cases
// are shared by both series).
#include "drv/fpga/drv_instance_manage.h"

namespace {
const int kSeries = DRV_SERIES_MIREL;
}  // namespace

#define BURST_SUITE BurstMirel
#include "tests/cfg/mode/burst_cases.h"
