/*
 * Draws for the GUI kit into a 32-bit back buffer and copies that buffer to the mapped frame
 * buffer on request. drv_init_lcd_driver comes first: it opens and maps the device, allocates the
 * buffer and hands the kit g_port, the table of drawing, time and log functions. Pixels, lines,
 * rectangles and bitmaps all end in word_at, which clips and mirrors the coordinates. Nothing
 * drawn shows until lcd_flush runs. The GB2312 functions split text into one- and two-byte
 * characters for the kit.
 */
#include "drv/panel/drv_lcd.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/vek_os.h"
#include "platform/gui/WM.h"
#include "platform/panel_io.h"
#include "platform/plat.h"

namespace {

struct screen_t {
    int fd = -1;
    int width = 0, height = 0;
    size_t length = 0;
    uint32_t* screen = nullptr;
    uint32_t* back = nullptr;
    int mirror_x = 1, mirror_y = 1;
};

// The null pointers and zero sizes of a fresh screen_t mean "not brought up"; the drawing routines
// test for them instead of a separate flag.
screen_t g;

// Null outside the screen or without a buffer, so callers clip by testing the pointer. With both
// mirrors on and 800 by 480 pixels, (0, 0) becomes row 479, column 799: the last word of the
// buffer.
uint32_t* word_at(int x, int y) {
    if (!g.back || x < 0 || y < 0 || x >= g.width || y >= g.height) return nullptr;
    const size_t row = static_cast<size_t>(g.mirror_y ? g.height - 1 - y : y);
    const size_t column = static_cast<size_t>(g.mirror_x ? g.width - 1 - x : x);
    return g.back + row * g.width + column;
}

void port_fill(int x0, int y0, int x1, int y1, GUI_COLOR index) {
    lcd_fill_rect(x0, y0, x1, y1, index, GUI_DM_NORMAL);
}

// Sleeps in steps of at most half a second: 1200000 becomes 500000, 500000 and 200000.
void real_sleep(unsigned long long microseconds) {
    while (microseconds > 0) {
        const unsigned step = microseconds > 500000 ? 500000u : static_cast<unsigned>(microseconds);
        gos_usleep(step);
        microseconds -= step;
    }
}
lcd_sleeper_t g_sleep = real_sleep;

// The kit's operating-system hooks.
int os_time() {
    gos_monotonic_time_t t{};
    gos_get_monotonic_time(&t);
    return static_cast<int>(t.seconds * 1000 + t.microseconds / 1000);
}
void os_delay(int ms) { g_sleep(static_cast<unsigned long long>(ms) * 1000); }
void os_log(const char* text) { console_line("UCGUI LOG::%s\n", text); }
void os_warn(const char* text) { console_line("UCGUI WARN::%s\n", text); }
void os_error(const char* text) { console_line("UCGUI ERROR::%s\n", text); }

// The two zeros are the screen size, known only once the device has been asked. The entries are
// positional and must keep the order of GUI_PORT's members.
GUI_PORT g_port{lcd_set_pixel, lcd_get_pixel, port_fill, lcd_flush, 0, 0,
                lcd_draw_bitmap, os_time, os_delay, os_log, os_warn, os_error};

// The value of pixel k of a bitmap line (k counted from the line's first
// byte for depths below 8).
unsigned bitmap_value(const U8* line, int bpp, int k) {
    // Below 8 bits the leftmost pixel sits in the highest bits. At depth 1, k = 10 reads byte 1
    // shifted right by 5; at depth 4, k = 3 reads the low nibble of byte 1.
    switch (bpp) {
    case 1: return (line[k >> 3] >> (7 - (k & 7))) & 1u;
    case 2: return (line[k >> 2] >> (6 - 2 * (k & 3))) & 3u;
    case 4: return (line[k >> 1] >> (4 - 4 * (k & 1))) & 15u;
    case 8: return line[k];
    case 16: {
        uint16_t v;
        // Copied rather than read through a cast pointer, since a bitmap line need not be aligned.
        memcpy(&v, line + 2 * k, 2);
        return v;
    }
    default: {
        uint32_t v;
        memcpy(&v, line + 4 * static_cast<size_t>(k), 4);
        return v;
    }
    }
}

// diff skips the leading pixels of the first byte and moves the drawing by as much: with diff 3,
// pixel 3 of the line lands at x + 3. From 8 bits up a pixel starts on a byte, so diff is dropped.
// Transparency goes by the raw value v, not the colour: value 0 is left undrawn even if the table
// gives it a colour.
void bitmap_line(int x, int y, int xsize, int bpp, const U8* line, int diff, const GUI_COLOR* table, int mode) {
    const bool small = bpp < 8;
    if (!small) diff = 0;
    for (int j = 0; j < xsize; ++j) {
        const unsigned v = bitmap_value(line, bpp, diff + j);
        const GUI_COLOR index = table ? table[v] : v;
        const int px = x + diff + j;
        if (bpp == 1) {
            if (mode == GUI_DM_NORMAL)
                lcd_set_pixel(px, y, index);
            else if (mode == GUI_DM_TRANS && v)
                lcd_set_pixel(px, y, index);
            else if (mode == GUI_DM_XOR && v)
                lcd_xor_pixel(px, y);
        } else if (small || bpp == 8) {
            if (mode == GUI_DM_NORMAL || (mode == GUI_DM_TRANS && v)) lcd_set_pixel(px, y, index);
        } else if (!(mode & GUI_DM_TRANS) || v) {
            lcd_set_pixel(px, y, index);
        }
    }
}

void print_lcd_error(int line, const char* detail) {
    console_line(CONSOLE_ERROR " %s\n", "ui", "drv_init_lcd_driver", line, detail);
}

int lcd_insmod(const char* module) {
    char dir[200] = {0};
    gos_get_exe_dir(dir, sizeof dir);
    const std::string path = std::string(dir) + module;
    console_line("[shell cmd]:\"insmod %s;\"\n", path.c_str());
    return plat_command({"insmod", path});
}

int open_fb() {
    int fd = panel_io().fb_open();
    if (fd >= 0) return fd;
    // insmod resolves no dependencies, so the three drawing helpers go in before da8xx-fb, which
    // uses them.
    for (const char* m : {"drivers/cfbcopyarea.ko", "drivers/cfbfillrect.ko", "drivers/cfbimgblt.ko",
                          "drivers/da8xx-fb.ko"})
        lcd_insmod(m);
    ::sync();
    fd = panel_io().fb_open();
    // The device node may appear some time after the modules load: up to 100 more tries, 1 ms
    // apart, each failure logged.
    for (int i = 0; i < 100 && fd < 0; ++i) {
        g_sleep(1000);
        fd = panel_io().fb_open();
        if (fd < 0) {
            char detail[80];
            snprintf(detail, sizeof detail, "LCD:try open(/dev/fb0) and usleep(time=%d);", 1000);
            print_lcd_error(102, detail);
        }
    }
    if (fd < 0) {
        char detail[80];
        snprintf(detail, sizeof detail, "LCD:try open(/dev/fb0) fail and sleep(time=%d)!", 10);
        print_lcd_error(107, detail);
        g_sleep(10ull * 1000000);
    }
    return fd;
}

// GB2312: the byte at s[i] starts a character of 1 or 2 bytes.
int gb_char(const char* s, int i, int n, uint16_t* code) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // A lead byte that is last in range or followed by a zero counts as one byte, so the walk
    // never steps over the end. Bytes B0 A1 give code 0xB0A1.
    if ((b & 0x80) && i + 1 < n && s[i + 1]) {
        *code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(s[i + 1]));
        return 2;
    }
    *code = b;
    return 1;
}

int gb_line_dist_x(const char* s, int n) {
    int w = 0;
    uint16_t code;
    for (int i = 0; i < n && s[i];) {
        i += gb_char(s, i, n, &code);
        w += GUI_GetCharDistX(code);
    }
    return w;
}

// Length in bytes up to the newline, which is not counted: "AB\nC" with n = 4 gives 2.
int gb_line_len(const char* s, int n) {
    int i = 0;
    uint16_t code;
    while (i < n && s[i] && s[i] != '\n') i += gb_char(s, i, n, &code);
    return i < n ? i : n;
}

void gb_disp_line(const char* s, int n) {
    uint16_t code;
    for (int i = 0; i < n && s[i];) {
        i += gb_char(s, i, n, &code);
        GUI_DispChar(code);
    }
}

const GUI_ENC_APILIST g_gb2312{gb_line_dist_x, gb_line_len, gb_disp_line};

}  // namespace

// Returns 0 or ends the process: exit code 2 when the screen query fails, 4 for a depth other than
// 32 bits, 3 when the mapping fails.
int drv_init_lcd_driver() {
    // A second bring-up gives back the first one's device, mapping and buffer.
    lcd_release();
    g.fd = open_fb();
    panel_io_t::fb_info_t info;
    if (panel_io().fb_screen_info(g.fd, &info) != 0) {
        print_lcd_error(114, "Bad vscreeninfo ioctl! Can't get variable display parameters from g_flcd!");
        exit(2);
    }
    console_line("g_lcdinfo.xres=%d; g_lcdinfo.yres=%d; g_lcdinfo.bits_per_pixel=%d\n", info.xres, info.yres,
           info.bits_per_pixel);
    // The pixel routines store one 32-bit word a pixel.
    if (info.bits_per_pixel != 32) {
        LOG(ERROR) << "LCD: the frame buffer runs at " << info.bits_per_pixel
                   << " bits per pixel; only 32 are supported";
        exit(4);
    }
    g.width = info.xres;
    g.height = info.yres;
    g.length = static_cast<size_t>(g.width) * g.height * 4;
    g.screen = static_cast<uint32_t*>(panel_io().fb_map(g.fd, g.length));
    if (!g.screen) {
        print_lcd_error(127, "Map video memory. exit 3 ");
        exit(3);
    }
    g.back = static_cast<uint32_t*>(calloc(g.length, 1));
    g.mirror_x = g.mirror_y = 1;  // the panel of both series is mounted turned
    // The size must be in the port before the kit receives it.
    g_port.xSize = g.width;
    g_port.ySize = g.height;
    GUI_SetPort(&g_port);
    return 0;
}

void lcd_release() {
    if (g.screen) {
        // Unmapping and closing need the length and descriptor in g, so they come before the
        // reset. On a fresh g this does nothing.
        panel_io().fb_unmap(g.screen, g.length);
        panel_io().fb_close(g.fd);
    }
    free(g.back);
    g = screen_t{};  // the pixel routines and the flush do nothing until the next bring-up
}

uint32_t* lcd_get_screen_address() { return g.screen; }
uint32_t* lcd_get_back_buffer_address() { return g.back; }
int lcd_get_width() { return g.width; }
int lcd_get_height() { return g.height; }

void lcd_flush() {
    if (!g.screen || !g.back) return;
    const size_t n = g.length / 4;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = g.back[i];
        // Swaps the lowest and third bytes, as buffer and panel order red and blue differently,
        // and drops the top byte: 0x112233 goes out as 0x332211.
        g.screen[i] = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    panel_io().fb_flushed();
}

void lcd_clear_back_buffer() {
    if (g.back) memset(g.back, 0, g.length);
}

void lcd_set_pixel(int x, int y, GUI_COLOR index) {
    if (uint32_t* w = word_at(x, y)) *w = index;
}

GUI_COLOR lcd_get_pixel(int x, int y) {
    const uint32_t* w = word_at(x, y);
    return w ? *w : 0;
}

// Subtracting from 0xFFFFFF inverts the colour, 0x0000FF becoming 0xFFFF00, and a second call
// restores it.
void lcd_xor_pixel(int x, int y) { lcd_set_pixel(x, y, 0xFFFFFF - lcd_get_pixel(x, y)); }

// Both ends are drawn, and x1 below x0 draws nothing. The XOR mode inverts what is there and
// ignores index.
void lcd_draw_hline(int x0, int y, int x1, GUI_COLOR index, int mode) {
    for (int x = x0; x <= x1; ++x) {
        if (mode & GUI_DM_XOR)
            lcd_xor_pixel(x, y);
        else
            lcd_set_pixel(x, y, index);
    }
}

void lcd_draw_vline(int x, int y0, int y1, GUI_COLOR index, int mode) {
    for (int y = y0; y <= y1; ++y) lcd_draw_hline(x, y, x, index, mode);
}

void lcd_fill_rect(int x0, int y0, int x1, int y1, GUI_COLOR index, int mode) {
    for (int y = y0; y <= y1; ++y) lcd_draw_hline(x0, y, x1, index, mode);
}

void lcd_draw_bitmap(int x0, int y0, int xsize, int ysize, int bpp, int bytes_per_line, const U8* data, int diff,
                     const GUI_COLOR* table, int mode) {
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) return;
    // data advances by bytes_per_line even for rows off the screen, so a partly visible bitmap
    // keeps its alignment. Depth 24 is read as four bytes a pixel.
    for (int i = 0; i < ysize; ++i, data += bytes_per_line) bitmap_line(x0, y0 + i, xsize, bpp, data, diff, table, mode);
}

// Replaces the wait used by open_fb and the kit's delay hook; null restores real_sleep.
void lcd_set_sleeper(lcd_sleeper_t sleeper) { g_sleep = sleeper ? sleeper : real_sleep; }

int ui_exec_with_flush() { return WM_Exec(); }

const GUI_ENC_APILIST* lcd_gb2312_encoding() { return &g_gb2312; }
