// Touch input in the UI task: raw 12-bit readings turned into screen
// positions for the graphics kit's touch state through a linear
// calibration per axis, and the touch calibration itself: its defaults,
// the stored one at start-up and a measured one from the calibration
// screen. Everything here runs in the UI task; the kit's calibration holds
// the raw readings at screen coordinate 0 and size - 1 of each axis.
#pragma once

struct ui_touch_adjust_record_t;

// The touch message's payload (x | y << 16): unless a message box is up,
// the kit's touch step with those raw values.
void ui_lib_deal_touch_msg(unsigned payload);
// The kit's touch step with raw values: a reading outside an axis's
// calibrated range is the released state (how the pen-up reading ends a
// touch); one inside is the pressed position.
void ui_touch_exec_raw(int x, int y);
// At UI start-up, once the frame buffer is up: the stored calibration
// (raw at 0 and size - 1), or the defaults when none is stored or a stored
// edge lies further than 200 from its default (with a console line).
void ui_touch_calibration_init();
// The default points: raw X 3945 at 0 and 155 at the width, raw Y 220 at
// 0 and 3720 at the height.
void ui_touch_calibration_set_default();
// A calibration measured at two points A and B: calibrates both axes
// through them, then checks the edges it gives. Accepted (1): the record
// holds the raw readings at the edges, they are in force and stored.
// Refused (0): by the kit (points too close; the defaults come back) or by
// the check (the edges it prints are too far from the defaults; the
// measured calibration stays in force until the caller restores another).
// Not stored (0): the store failed; the calibration is in force all the same.
int ui_touch_calibration_apply(ui_touch_adjust_record_t* record);
// The check of a measured calibration: replaces the four raw fields by
// the readings at the edges and answers 1 when each lies within 200 of its
// default, else prints them and answers 0.
int ui_touch_calibration_check(ui_touch_adjust_record_t* record);
