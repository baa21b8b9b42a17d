// The sync output and the wave combine through the running Config task on
// the tovan series (the cases are shared by both series).
#include "drv/fpga/drv_instance_manage.h"

namespace {
const int kSeries = DRV_SERIES_TOVAN;
}  // namespace

#define SYNC_COMBINE_SUITE SyncCombineTovan
#include "tests/cfg/mode/sync_combine_cases.h"
