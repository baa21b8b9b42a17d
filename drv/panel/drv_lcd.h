// The LCD's frame buffer and the graphics kit's port: the kit draws into a
// back buffer of the screen's size, one 32-bit word a pixel holding the
// kit's colour (0xBBGGRR), stored turned by 180 degrees as the panel is
// mounted; each execution step of the kit ends in a copy of the whole back
// buffer to the frame buffer, whose words are XRGB8888.
#pragma once

#include <stdint.h>

#include "platform/gui/GUI.h"

// Brings up the frame buffer through the panel seam and installs the kit's
// port; loads the frame-buffer modules and retries when the device is
// missing. Ends the process when the screen information cannot be read
// (status 2), its depth is not 32 bits (status 4) or it cannot be mapped
// (status 3). Returns 0.
int drv_init_lcd_driver();

// Unmaps the screen, frees the back buffer and closes the device when it
// was mapped; drawing and flushing change nothing until the next bring-up.
void lcd_release();

uint32_t* lcd_get_screen_address();
uint32_t* lcd_get_back_buffer_address();
int lcd_get_width();   // 0 before the bring-up
int lcd_get_height();
void lcd_flush();
void lcd_clear_back_buffer();

// The kit's pixel routines on the back buffer (nothing, or 0, before the
// bring-up); x, y in the kit's upright screen coordinates.
void lcd_set_pixel(int x, int y, GUI_COLOR index);
GUI_COLOR lcd_get_pixel(int x, int y);
void lcd_xor_pixel(int x, int y);
// Lines and rectangles, ends inclusive: XOR mode (draw-mode bit 0) turns
// each pixel over, else it takes the index.
void lcd_draw_hline(int x0, int y, int x1, GUI_COLOR index, int mode);
void lcd_draw_vline(int x, int y0, int y1, GUI_COLOR index, int mode);
void lcd_fill_rect(int x0, int y0, int x1, int y1, GUI_COLOR index, int mode);
// The kit's bitmap hook (GUI_PORT::DrawBitmap), row by row in the line
// routine of the depth. Depth 1: normal mode draws every pixel, transparent
// mode the set bits only, XOR mode turns the set bits over, XOR with
// transparent nothing. Depths 2, 4 and 8: normal every pixel, transparent
// the non-zero ones, the XOR modes nothing. Depths 16 and 24 (a 32-bit
// word a pixel): every pixel, or the non-zero ones while the transparent
// bit is set. Other depths draw nothing.
void lcd_draw_bitmap(int x0, int y0, int xsize, int ysize, int bpp, int bytes_per_line, const U8* data, int diff,
                     const GUI_COLOR* table, int mode);

// The sleep of the bring-up's retries and of the kit's delay; null puts the
// operating system's back.
using lcd_sleeper_t = void (*)(unsigned long long microseconds);
void lcd_set_sleeper(lcd_sleeper_t sleeper);

// The kit's execution step with the copy to the screen: 1 when the kit did
// any work.
int ui_exec_with_flush();

// The UI texts' GB2312 encoding for the kit's fonts: a byte with its top bit
// set starts a two-byte character (first byte << 8 | second byte).
const GUI_ENC_APILIST* lcd_gb2312_encoding();
