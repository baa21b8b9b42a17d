// The touch panel's reader: the "touch_task" waits for the pen line (GPIO
// 14, both edges), lets the reading settle, takes one raw X/Y reading from
// the touch converter and posts it through the hook table's touch sender
// (platform/ui_hooks.h). Each pen-down and each pen-up gives one reading.
#pragma once

// The task's run function (module 10). Returns only on a unit without a
// touch panel ("No Touch!").
void* touch_task(void*);
// One reading of both axes (12 bits each) under the front-panel bus lock:
// 1, or 0 when a conversion's transfer failed (its axis then reads 0).
int touch_read_raw(int* x, int* y);
// The task's step: waits for the pen line's next edge, lets the reading
// settle and reads both axes (touch_read_raw's answer). For a caller that
// reads the panel in place of the task, never beside it.
int touch_wait_reading(int* x, int* y);
// The wait after a pen edge before the reading, in milliseconds (80 at
// start).
void touch_set_settle_delay(int ms);
int touch_get_settle_delay();
