// The graphics kit: drawing into the selected window through a port of
// pixel hooks. Colours are 0xBBGGRR. Coordinates of the drawing calls are
// those of the selected window (inside a paint callback: the window being
// painted); every call is clipped to what that window may paint.
#pragma once

#include <cstdint>

typedef int16_t I16;
typedef int32_t I32;
typedef uint8_t U8;
typedef uint32_t GUI_COLOR;

struct GUI_RECT {
    I16 x0, y0, x1, y1;  // x1 and y1 inclusive
};

// Draw modes of the port's line and bitmap routines (bits: 1 XOR, 2
// transparent).
constexpr int GUI_DM_NORMAL = 0, GUI_DM_XOR = 1, GUI_DM_TRANS = 2;

// The port the kit draws through, in screen coordinates with the colour
// index (the 24-bit colour). Clipping is done before a hook is called.
struct GUI_PORT {
    void (*SetPixel)(int x, int y, GUI_COLOR index);
    GUI_COLOR (*GetPixel)(int x, int y);
    void (*FillRect)(int x0, int y0, int x1, int y1, GUI_COLOR index);  // inclusive
    void (*Flush)(void);  // after every window-manager execution step
    int xSize, ySize;
    // ysize rows of xsize pixels of bpp bits from (x0, y0), each row
    // bytes_per_line bytes on from the last; for 1, 2 and 4 bits the first
    // pixel is the one diff pixels into the first byte and lands at
    // x0 + diff. A pixel's value is its index, or indexes table when there
    // is one. Without the hook bitmaps draw nothing.
    void (*DrawBitmap)(int x0, int y0, int xsize, int ysize, int bpp, int bytes_per_line,
                       const U8* data, int diff, const GUI_COLOR* table, int mode) = nullptr;
    // The operating system's services: a monotonic time in milliseconds, a
    // sleep, and the kit's log, warning and error lines. Each may be null
    // (time 0, no sleep, no line).
    int (*GetTime)(void) = nullptr;
    void (*Delay)(int ms) = nullptr;
    void (*Log)(const char* text) = nullptr;
    void (*Warn)(const char* text) = nullptr;
    void (*Error)(const char* text) = nullptr;
};

// Installs the port (null removes it); the whole screen is repainted at
// the next execution step. Without a port drawing changes nothing.
void GUI_SetPort(const GUI_PORT* port);

// Starts the kit: the desktop window covers the port's screen (480 x 272
// when no port is installed yet). Returns 0.
int GUI_Init(void);

void GUI_SetColor(GUI_COLOR color);
void GUI_SetBkColor(GUI_COLOR color);
GUI_COLOR GUI_GetColor(void);
GUI_COLOR GUI_GetBkColor(void);

// Fills what the selected window may paint with the background colour.
void GUI_Clear(void);
void GUI_DrawPixel(int x, int y);
void GUI_DrawPoint(int x, int y);
void GUI_DrawHLine(int y, int x0, int x1);
void GUI_DrawVLine(int x, int y0, int y1);
// Lines, polylines, polygon outlines, circles and arcs are drawn with the
// pen: pen size p puts a round dot of diameter p on every pixel of the thin
// line (p 2: the pixel and the ones right, below and right below it; p 3:
// the 3 x 3 square around it). Pen 0 draws as pen 1. Points, horizontal and
// vertical lines, rectangles and fills are always one pixel wide. The pen
// stays as set, like the colours; GUI_Init sets 1. Returns the previous one.
U8 GUI_SetPenSize(U8 size);
U8 GUI_GetPenSize(void);
// Both end points drawn.
void GUI_DrawLine(int x0, int y0, int x1, int y1);
void GUI_DrawRect(int x0, int y0, int x1, int y1);
void GUI_FillRect(int x0, int y0, int x1, int y1);
// Fills the ellipse centred at (x0, y0) with radii rx and ry: the pixels
// (x, y) with ((x - x0) / rx)^2 + ((y - y0) / ry)^2 <= 1, so it spans
// x0 - rx to x0 + rx and y0 - ry to y0 + ry. A radius of 0 gives a line; a
// negative one draws nothing.
void GUI_FillEllipse(int x0, int y0, int rx, int ry);
// The filled circle is the filled ellipse of radii r and r; the circle's
// outline is the pixels of that disc with a neighbour (left, right, above
// or below) outside it, drawn with the pen. Radius 0 is one pixel; a
// negative one draws nothing.
void GUI_FillCircle(int x0, int y0, int r);
void GUI_DrawCircle(int x0, int y0, int r);
// Arc of the ellipse with radii rx, ry from angle a0 to a1 in degrees,
// counter-clockwise from the positive x axis (up on the screen is +90),
// with the pen: the points (x0 + rx cos a, y0 - ry sin a) rounded, each
// joined to the next by a line; both ends drawn. a1 below a0 draws from a1
// to a0; a negative radius draws nothing.
void GUI_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1);

// Fills the polygon of NumPoints corners, each moved by (x0, y0): every
// pixel inside it (even-odd rule) or on one of its edges.
struct GUI_POINT {
    I16 x, y;
};
void GUI_FillPolygon(const GUI_POINT* pPoints, int NumPoints, int x0, int y0);
// The closed outline (the last corner joined to the first) and the open
// polyline of the points, each moved by (x0, y0), drawn with the pen.
void GUI_DrawPolygon(const GUI_POINT* pPoints, int NumPoints, int x0, int y0);
void GUI_DrawPolyLine(const GUI_POINT* pPoints, int NumPoints, int x0, int y0);

// A picture of BitsPerPixel 1, 2, 4, 8, 16 or 24 (a 32-bit word a pixel)
// bits a pixel, rows of BytesPerLine bytes, most significant bits first.
// With a palette a pixel's value indexes its entries; a palette with
// HasTrans leaves the pixels of value 0 as they are.
struct GUI_LOGPALETTE {
    int NumEntries;
    char HasTrans;
    const GUI_COLOR* pPalEntries;
};
// How the pixels of a 16-bit picture without a palette turn into colours;
// without methods a 16-bit value is itself the colour index.
struct GUI_BITMAP_METHODS {
    GUI_COLOR (*pfIndex2Color)(unsigned value);
};
// 5-6-5 pictures: blue in bits 15-11, green in 10-5, red in 4-0 (the
// kit's colour order), each part widened to 8 bits by repeating its top
// bits, so 0xFFFF is white.
extern const GUI_BITMAP_METHODS GUI_DRAW_BMP565;
struct GUI_BITMAP {
    uint16_t XSize, YSize, BytesPerLine, BitsPerPixel;
    const U8* pData;
    const GUI_LOGPALETTE* pPal;
    const GUI_BITMAP_METHODS* pMethods = nullptr;
    const char* pName = nullptr;  // what the draw trace calls it
};
// Draws the picture with its top left corner at (x, y), clipped.
void GUI_DrawBitmap(const GUI_BITMAP* bitmap, int x, int y);

// Milliseconds of the port's clock (0 without one).
int GUI_GetTime(void);
// Runs the window manager's execution step, then sleeps ms through the port.
void GUI_Delay(int ms);

// Antialiased shapes: each pixel is mixed with what lies under it by the
// part of it the shape covers, measured on factor x factor samples.
void GUI_AA_SetFactor(int factor);
int GUI_AA_GetFactor(void);
void GUI_AA_DrawLine(int x0, int y0, int x1, int y1);
void GUI_AA_FillCircle(int x0, int y0, int r);
// Arc of the ellipse with radii rx, ry from angle a0 to a1 in degrees,
// counter-clockwise from the positive x axis (up on the screen is +90).
void GUI_AA_DrawArc(int x0, int y0, int rx, int ry, int a0, int a1);
// The polygon of the points moved by (x0, y0), grown by half a pixel all
// round (by a pixel-sized square on each edge): an upright rectangle
// covers the pixels GUI_FillRect of its corners fills, slanted edges are
// mixed.
void GUI_AA_FillPolygon(const GUI_POINT* pPoints, int NumPoints, int x0, int y0);

// Fonts. A character's code is its byte, or for a two-byte character
// (first byte << 8) | second byte. A glyph is a cell of XDist columns and
// the font's YSize rows, one bit a pixel, most significant bit first, rows
// of BytesPerLine bytes; a code the font lacks draws nothing and advances
// by nothing.
struct GUI_CHARINFO {
    uint16_t Code;  // ascending within a font
    U8 XDist;
    U8 BytesPerLine;
    uint32_t Offset;  // of the first row in the font's bits
};

// How a text's bytes form characters: the width of the first n bytes, the
// bytes of the line that starts the text (at most n, ending before a line
// feed or NUL), and drawing the first n bytes at the current position.
// Without one a font takes every byte as one character.
struct GUI_ENC_APILIST {
    int (*pfGetLineDistX)(const char* s, int n);
    int (*pfGetLineLen)(const char* s, int n);
    void (*pfDispLine)(const char* s, int n);
};

struct GUI_FONT {
    U8 YSize;  // glyph rows
    U8 YDist;  // line distance
    U8 XMag, YMag;
    const GUI_CHARINFO* pChars;
    int NumChars;
    const U8* pBits;
    const GUI_ENC_APILIST* pEnc;
};

// Text modes and alignment flags.
constexpr int GUI_TM_NORMAL = 0;  // glyph cells on the background colour
constexpr int GUI_TM_TRANS = 2;   // only the glyphs' pixels
constexpr int GUI_TA_LEFT = 0, GUI_TA_RIGHT = 1, GUI_TA_HCENTER = 2, GUI_TA_HORIZONTAL = 3;
constexpr int GUI_TA_TOP = 0, GUI_TA_BOTTOM = 4, GUI_TA_VCENTER = 12, GUI_TA_VERTICAL = 12;

const GUI_FONT* GUI_SetFont(const GUI_FONT* font);  // returns the previous one
const GUI_FONT* GUI_GetFont(void);
int GUI_SetTextMode(int mode);
int GUI_SetTextAlign(int align);
int GUI_GetTextAlign(void);
int GUI_GetFontDistY(void);
// Width of a character in the current font; 0 for one it lacks.
int GUI_GetCharDistX(uint16_t code);
// Width of the text's first line in the current font, through the font's
// encoding: the sum of its characters' widths (0 for none or no font).
int GUI_GetStringDistX(const char* s);
// Draws a character at the current text position and moves it on.
void GUI_DispChar(uint16_t code);
// Draws the text with (x, y) as the reference point of the alignment: the
// left, right or centre of each line, the top, bottom or middle of the
// block of lines. Lines end at a line feed.
void GUI_DispStringAt(const char* s, int x, int y);
// Draws v in decimal with `digits` digits (leading zeros; a longer value
// shows its last digits; 0 counts as 1 and more than 10 as 10), a '-'
// before a negative one, as GUI_DispStringAt would draw that text.
void GUI_DispDecAt(I32 v, int x, int y, U8 digits);

// Touch state: a pressed position in screen coordinates, or x or y below 0
// for released. The window manager turns a change into touch messages at
// its next execution step.
struct GUI_PID_STATE {
    int x, y;
    U8 Pressed;
};
void GUI_TOUCH_StoreState(int x, int y);
void GUI_TOUCH_GetState(GUI_PID_STATE* state);

// Touch calibration, per axis (0 x, 1 y): the raw readings at screen
// coordinate 0 and at size - 1. The kit starts with x 3945 and 155, y 220
// and 3720. Calibrate takes two screen coordinates and the raw readings
// there, and extrapolates the axis's two values through them (integer
// arithmetic, truncated toward zero); it refuses (non-zero, the axis
// unchanged) when the two raw or the two screen values lie within 19 of
// each other, or for another axis.
int GUI_TOUCH_Calibrate(int axis, int screen_a, int screen_b, int raw_a, int raw_b);
void GUI_TOUCH_GetCalData(int axis, int* raw_at_0, int* raw_at_end);

// Key message to the focused window, delivered at once.
void GUI_SendKeyMsg(int key, int pressed_count);
