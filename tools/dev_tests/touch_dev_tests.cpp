// The touch self-test: the graphics kit on the frame buffer with two
// full-screen windows whose callback prints every message it gets and the
// kit's touch position. Between the kit's steps it reads the touch panel
// and hands the reading to the kit through the UI's mapping, as the touch
// task and the UI task do on the instrument.
#include <cstdio>

#include "drv/panel/drv_lcd.h"
#include "drv/panel/drv_touch.h"
#include "platform/gui/GUI.h"
#include "platform/gui/WM.h"
#include "tools/dev_tests/dev_tests.h"
#include "ui/ui_lib/ui_lib_touch.h"

namespace {

int g_messages = 0;  // received by the windows' callback

}  // namespace

void drv_test_window_call_back(WM_MESSAGE* pMsg)
{
    ++g_messages;
    WM_SelectWindow(pMsg->hWin);
    GUI_PID_STATE touch{};
    GUI_TOUCH_GetState(&touch);
    std::printf("drv_test_window_call_back::pMsg.hWinSrc = %d\n", pMsg->hWinSrc);
    std::printf("msg_id = %d\n", pMsg->MsgId);
    std::printf("drv_test_window_call_back::xPhys = %d\n", touch.x);
    std::printf("drv_test_window_call_back::yPhys = %d\n", touch.y);
}

int drv_if_test_touch(int iterations)
{
    GUI_Init();
    drv_init_lcd_driver();
    ui_touch_calibration_init();  // the stored calibration, or the defaults
    const WM_HWIN first = WM_CreateWindow(0, 0, 480, 272, WM_CF_SHOW, drv_test_window_call_back, 0);
    WM_CreateWindow(0, 0, 480, 272, WM_CF_SHOW, drv_test_window_call_back, 0);
    std::printf("drv_if_test_touch::handle = %d\n", first);
    g_messages = 0;
    for (int i = 0; i < iterations; ++i) {
        if (i > 0) {
            // Nothing but a touch gives the kit work: wait for the pen.
            int x = 0, y = 0;
            touch_wait_reading(&x, &y);
            ui_touch_exec_raw(x, y);
        }
        ui_exec_with_flush();
        WM_SelectWindow(first);
    }
    return g_messages;
}
