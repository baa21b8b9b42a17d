// The sync output and the wave combine through the running Config task on
// the mirel series (the cases are shared by both series).
#include "drv/fpga/drv_instance_manage.h"

namespace {
const int kSeries = DRV_SERIES_MIREL;
}  // namespace

#define SYNC_COMBINE_SUITE SyncCombineMirel
#include "tests/cfg/mode/sync_combine_cases.h"
