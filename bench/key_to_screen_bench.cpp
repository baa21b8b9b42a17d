// A key press until the frame buffer holds the redrawn value, against its
// floor, in one run. The built instrument runs as a child in a fresh
// application directory (it registers VXI-11, so the port mapper must run).
// After start-up the front panel shows channel 1's sine with its frequency
// focused:
//   - key to screen: one knob detent sent to the simulated panel's input
//     socket (up, then down in the next round), through the key scanner,
//     the key task, the UI task, the knob handler, the Config task and the
//     redraw, until the frame buffer ("sim/dev/fb0") shows the panel's
//     value rows other than before the detent: the new frequency is on the
//     screen. Untimed after each round, the frequency is read over VXI-11
//     (it must have moved) and the UI's copies are let settle (the
//     simulation counts each in "sim/dev/fb0.flushes"; an idle panel copies
//     nothing).
//   - floor: one full-screen copy of the back buffer to the frame buffer
//     (lcd_flush, the simulation's count included) in this process, over a
//     frame buffer of the same size in a directory of its own.
// The program prints the medians, the key's in frames (floors), the median
// of the rounds' ratios, and the part from the key message sent to the UI
// task (the simulation records each message, "sim/panel/ui_messages.log")
// until the value is on the screen, and the copies of the back buffer a
// detent makes; goal within a few frames (at most 4).
//
//   key_to_screen_bench [rounds]   (default 41)
#include <algorithm>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_child.h"
#include "bench/vxi11_bench_common.h"
#include "drv/panel/drv_lcd.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"

namespace {

using clock_type = std::chrono::steady_clock;

double us_since(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::micro>(clock_type::now() - t0).count();
}

// The frame buffer's copies so far, -1 before the first.
long copies(const std::string& app)
{
    std::FILE* f = std::fopen((app + "sim/dev/fb0.flushes").c_str(), "r");
    long n = -1;
    if (f != nullptr) {
        if (std::fscanf(f, "%ld", &n) != 1) {
            n = -1;
        }
        std::fclose(f);
    }
    return n;
}

// The count once it has not moved for half a second (at most 10 s).
long settled(const std::string& app)
{
    long last = copies(app);
    int still = 0;
    for (int i = 0; i < 100 && still < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = copies(app);
        still = now == last && now >= 0 ? still + 1 : 0;
        last = now;
    }
    return last;
}

// The file of the messages the UI task was sent: replaced at every message.
ino_t messages_file(const std::string& app)
{
    struct stat st {};
    return stat((app + "sim/panel/ui_messages.log").c_str(), &st) == 0 ? st.st_ino : 0;
}

// The frame buffer's lines that hold the panel's frequency, amplitude and
// offset rows (upright lines 20 to 120; the buffer holds the picture turned
// by half a turn, so these are its lines 151 to 251).
std::string value_rows(const std::string& app)
{
    constexpr long kWidth = 480, kHeight = 272, kTop = 20, kBottom = 120;
    std::string rows(static_cast<size_t>((kBottom - kTop + 1) * kWidth * 4), '\0');
    std::FILE* f = std::fopen((app + "sim/dev/fb0").c_str(), "rb");
    if (f == nullptr) {
        return std::string();
    }
    const bool read = std::fseek(f, (kHeight - 1 - kBottom) * kWidth * 4, SEEK_SET) == 0 &&
                      std::fread(&rows[0], 1, rows.size(), f) == rows.size();
    std::fclose(f);
    return read ? rows : std::string();
}

// Waits (at most 5 s) until the value rows differ from before; the time the
// UI task was sent its key on the way goes to key_sent.
bool wait_for_value(const std::string& app, const std::string& before, clock_type::time_point* key_sent)
{
    const ino_t messages = messages_file(app);
    bool sent = false;
    const auto deadline = clock_type::now() + std::chrono::seconds(5);
    for (;;) {
        if (!sent && messages_file(app) != messages) {
            *key_sent = clock_type::now();
            sent = true;
        }
        const std::string now = value_rows(app);
        if (!now.empty() && now != before) {
            break;
        }
        if (clock_type::now() > deadline) {
            return false;
        }
    }
    if (!sent) {
        *key_sent = clock_type::now();
    }
    return true;
}

// The floor: lcd_flush in this process over a frame buffer of its own.
std::vector<double> flush_floor(int rounds, const std::string& dir)
{
    std::vector<double> out;
    plat_set_app_dir(dir);
    if (drv_init_lcd_driver() != 0 || lcd_get_screen_address() == nullptr) {
        return out;
    }
    // A full picture to copy, as the UI's last step leaves it.
    uint32_t* back = lcd_get_back_buffer_address();
    for (int i = 0; i < lcd_get_width() * lcd_get_height(); ++i) {
        back[i] = static_cast<uint32_t>(i) * 2654435761u;
    }
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = clock_type::now();
        lcd_flush();
        out.push_back(us_since(t0));
    }
    lcd_release();
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    std::string app;
    pid_t pid = -1;
    const int tcp = vxi11_bench::start_instrument_process("key_screen", &app, &pid);
    if (tcp == 0) {
        std::fprintf(stderr, "the instrument did not start (is the port mapper running?)\n");
        vxi11_bench::stop_instrument_process(app, &pid);
        return 1;
    }
    const std::string socket = sim_panel_input_socket(app + "sim/");
    long count = settled(app);
    bool ok = count >= 0;
    if (!ok) {
        std::fprintf(stderr, "the instrument's frame buffer was never copied\n");
    }
    CLIENT* client = ok ? vxi11_bench::connect_to(tcp) : nullptr;
    ok = ok && client != nullptr;
    std::string shown = ok ? vxi11_bench::query(client, "C1:BSWV?") : "";

    const std::string floor_dir = app + "floor/";
    std::filesystem::create_directories(floor_dir);
    const std::vector<double> floors = ok ? flush_floor(rounds, floor_dir) : std::vector<double>{};
    ok = ok && static_cast<int>(floors.size()) == rounds;

    std::vector<double> key, ratio, in_ui, per_detent;
    for (int r = 0; r < rounds && ok; ++r) {
        const bool up = r % 2 == 0;
        const auto t0 = clock_type::now();
        clock_type::time_point t_ui;
        const std::string before = value_rows(app);
        if (before.empty() || sim_panel_input_send(socket, up ? "knob 1" : "knob -1") != 0 ||
            !wait_for_value(app, before, &t_ui)) {
            std::fprintf(stderr, "round %d: the panel's value did not change on the screen\n", r);
            ok = false;
            break;
        }
        key.push_back(us_since(t0));
        in_ui.push_back(us_since(t_ui));
        ratio.push_back(key.back() / floors[static_cast<size_t>(r)]);
        // Untimed: every copy of the detent made, and the value moved.
        const std::string now = vxi11_bench::query(client, "C1:BSWV?");
        const long after = settled(app);
        per_detent.push_back(static_cast<double>(after - count));
        count = after;
        if (now.empty() || now == shown) {
            std::fprintf(stderr, "round %d: the frequency did not move (%s)\n", r, now.c_str());
            ok = false;
        }
        shown = now;
    }
    if (ok) {
        const double k = bench_child::median(key), f = bench_child::median(floors);
        std::printf("knob detent until the new value is on the screen, median of %zu: %.1f us\n", key.size(),
                    k);
        std::printf("  floor (one full-screen copy of the back buffer to the frame buffer): %.1f us; "
                    "%.1f frames, of the rounds %.1f (goal <= 4)\n",
                    f, k / f, bench_child::median(ratio));
        const double u = bench_child::median(in_ui);
        std::printf("  of it, from the key message sent to the UI task until the value is on the screen: %.1f us, %.1f frames; "
                    "the rest is the key scanner reading the knob's states (1 ms a scan)\n",
                    u, u / f);
        std::printf("  copies of the back buffer per detent, median: %.0f\n", bench_child::median(per_detent));
    } else {
        std::fprintf(stderr, "no figures\n");
    }
    if (client != nullptr) {
        clnt_destroy(client);
    }
    vxi11_bench::stop_instrument_process(app, &pid);
    return ok ? 0 : 1;
}
