// The overload input's bring-up step.
#pragma once

// Opens the overload input (GPIO 117) with a rising-edge trigger; its first
// event afterwards is discarded by the wait. 1, or 0 when it did not open.
int drv_overload_open_input();
