/*
 * Resolves the current board through an atomic pointer on each call, so driver waits go to
 * whichever board is installed then.
 */
#include "platform/board_io.h"

#include <atomic>

namespace {
std::atomic<board_io_t*> g_installed{nullptr};
}

board_io_t& board_io()
{
    board_io_t* io = g_installed.load();
    return io ? *io : board_io_default();
}

void board_io_install(board_io_t* io)
{
    g_installed.store(io);
}

void drv_delay_ms(double ms)
{
    if (ms > 0) {
        board_io().delay_ms(ms);
    }
}

void drv_delay_s(int seconds)
{
    if (seconds > 0) {
        // The double factor avoids int overflow.
        board_io().delay_ms(seconds * 1000.0);
    }
}
