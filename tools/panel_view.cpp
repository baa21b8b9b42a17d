// A window onto the simulated front panel: shows the LCD's frame buffer
// upright at its size, reloaded whenever its flush counter moves, and sends
// the PC's keys, wheel and left mouse button to the panel's input socket.
// Usage: panel_view SIM_ROOT   (see --help for the keys)
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_panel_input.h"
#include "tools/fb_picture.h"

namespace {

struct key_binding_t {
    SDL_Keycode pc;
    const char* panel;   // a name of SIM_PANEL_KEYS
    const char* label;   // the PC key, for --help
};

const key_binding_t KEY_MAP[] = {
    {SDLK_0, "0", "0"}, {SDLK_1, "1", "1"}, {SDLK_2, "2", "2"}, {SDLK_3, "3", "3"},
    {SDLK_4, "4", "4"}, {SDLK_5, "5", "5"}, {SDLK_6, "6", "6"}, {SDLK_7, "7", "7"},
    {SDLK_8, "8", "8"}, {SDLK_9, "9", "9"},
    {SDLK_KP_0, "0", "keypad 0"}, {SDLK_KP_1, "1", "keypad 1"}, {SDLK_KP_2, "2", "keypad 2"},
    {SDLK_KP_3, "3", "keypad 3"}, {SDLK_KP_4, "4", "keypad 4"}, {SDLK_KP_5, "5", "keypad 5"},
    {SDLK_KP_6, "6", "keypad 6"}, {SDLK_KP_7, "7", "keypad 7"}, {SDLK_KP_8, "8", "keypad 8"},
    {SDLK_KP_9, "9", "keypad 9"},
    {SDLK_PERIOD, "point", "."}, {SDLK_KP_PERIOD, "point", "keypad ."},
    {SDLK_MINUS, "sign", "-"}, {SDLK_KP_MINUS, "sign", "keypad -"},
    {SDLK_F1, "soft1", "F1"}, {SDLK_F2, "soft2", "F2"}, {SDLK_F3, "soft3", "F3"},
    {SDLK_F4, "soft4", "F4"}, {SDLK_F5, "soft5", "F5"}, {SDLK_F6, "soft6", "F6"},
    {SDLK_LEFT, "left", "Left"}, {SDLK_RIGHT, "right", "Right"},
    {SDLK_RETURN, "knob", "Enter"}, {SDLK_KP_ENTER, "knob", "keypad Enter"},
    {SDLK_m, "mod", "m"}, {SDLK_s, "sweep", "s"}, {SDLK_b, "burst", "b"},
    {SDLK_p, "param", "p"}, {SDLK_u, "utility", "u"}, {SDLK_r, "store", "r"},
    {SDLK_w, "waveforms", "w"}, {SDLK_c, "channel", "c"},
    {SDLK_F9, "out1", "F9"}, {SDLK_F10, "out2", "F10"},
};

const char* panel_key(SDL_Keycode pc) {
    for (const key_binding_t& k : KEY_MAP)
        if (k.pc == pc) return k.panel;
    return nullptr;
}

void print_help() {
    std::printf(
        "usage: panel_view SIM_ROOT\n"
        "Shows the simulated LCD of the instrument whose simulation folder is SIM_ROOT\n"
        "and sends keys, knob and touch to its front panel.\n"
        "  mouse wheel          knob turn, a detent a notch (up steps the value up)\n"
        "  left button, drag    touch at the pointer; release lifts the pen\n"
        "  PC key               panel key\n");
    for (const sim_panel_key_t& key : SIM_PANEL_KEYS) {
        std::string labels;
        for (const key_binding_t& k : KEY_MAP)
            if (std::strcmp(k.panel, key.name) == 0) labels += (labels.empty() ? "" : ", ") + std::string(k.label);
        std::printf("  %-20s %s\n", labels.c_str(), key.name);
    }
}

// The frame buffer's size from "dev/fb0.info" ("xres yres bits_per_pixel"),
// 480 x 272 without it or when it holds a fault setting.
void frame_size(const std::string& root, int* w, int* h) {
    std::ifstream in(root + "dev/fb0.info");
    int x = 0, y = 0;
    if (in >> x >> y && x > 0 && y > 0 && x <= 8192 && y <= 8192) {
        *w = x;
        *h = y;
    } else {
        *w = 480;
        *h = 272;
    }
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

class viewer_t {
public:
    explicit viewer_t(const std::string& root) : root_(root) {}

    bool open() {
        frame_size(root_, &w_, &h_);
        const std::string title = "panel_view " + root_;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w_, h_, 0);
        if (!window_) {
            std::fprintf(stderr, "panel_view: %s\n", SDL_GetError());
            return false;
        }
        rgb_.assign(static_cast<size_t>(w_) * h_ * 3, 0);
        return true;
    }
    // Lets go of what the window held, so the panel keeps no key or pen down.
    ~viewer_t() {
        for (const auto& key : held_) send("up " + key.second);
        if (touching_) send("untouch");
        if (window_) SDL_DestroyWindow(window_);
    }

    // Reloads the picture when the flush counter changed (or appeared or
    // went) since the last look.
    void poll_frame_buffer() {
        const std::string flushes = read_text(root_ + "dev/fb0.flushes");
        if (loaded_ && flushes == flushes_) return;
        loaded_ = true;
        flushes_ = flushes;
        int w, h;
        frame_size(root_, &w, &h);
        if (w != w_ || h != h_) {
            w_ = w;
            h_ = h;
            SDL_SetWindowSize(window_, w_, h_);
        }
        rgb_ = fb_picture::upright_rgb(fb_picture::read_file(root_ + "dev/fb0"), w_, h_);
        if (rgb_.empty()) rgb_.assign(static_cast<size_t>(w_) * h_ * 3, 0);  // no picture yet: black
        show();
    }

    void show() {
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(rgb_.data(), w_, h_, 24, w_ * 3,
                                                                  SDL_PIXELFORMAT_RGB24);
        if (!screen || !picture) {
            std::fprintf(stderr, "panel_view: %s\n", SDL_GetError());
        } else {
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
            SDL_BlitSurface(picture, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        SDL_FreeSurface(picture);
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;  // the key is held already
            if (const char* name = panel_key(ev.key.keysym.sym)) {
                held_[ev.key.keysym.scancode] = name;
                send(std::string("down ") + name);
            }
            break;
        case SDL_KEYUP: {
            // The key that went down, whatever the layout says now.
            auto it = held_.find(ev.key.keysym.scancode);
            if (it != held_.end()) {
                send("up " + it->second);
                held_.erase(it);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Up is the knob's "up" detent, which steps the focused value up
            // (UI key 19).
            const int up = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            if (up) send("knob " + std::to_string(up));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                touching_ = true;
                touch(ev.button.x, ev.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (touching_) touch(ev.motion.x, ev.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT && touching_) {
                touching_ = false;
                send("untouch");
            }
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) show();
            break;
        }
    }

private:
    // The pen at the pointer, kept on the screen while a drag leaves it.
    void touch(int x, int y) {
        x = x < 0 ? 0 : x >= w_ ? w_ - 1 : x;
        y = y < 0 ? 0 : y >= h_ ? h_ - 1 : y;
        send("touch " + std::to_string(x) + " " + std::to_string(y));
    }

    void send(const std::string& command) {
        const bool sent = sim_panel_input_send(sim_panel_input_socket(root_), command) == 0;
        const int err = errno;
        if (!sent && !send_failed_)
            std::fprintf(stderr, "panel_view: no panel listening at %s (%s); inputs are dropped\n",
                         sim_panel_input_socket(root_).c_str(), std::strerror(err));
        send_failed_ = !sent;
    }

    std::string root_;
    SDL_Window* window_ = nullptr;
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> rgb_;
    bool loaded_ = false;
    std::string flushes_;
    std::map<SDL_Scancode, std::string> held_;
    bool touching_ = false;
    bool send_failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_help();
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_view SIM_ROOT  (--help for the keys)\n");
        return 2;
    }
    std::string root = argv[1];
    if (root.back() != '/') root += '/';
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // the PC's own screen saver stays on
    // The picture goes to the window as it is, without OpenGL, for which
    // SDL would make the window a second time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An X display or an error, never an invisible off-screen window;
    // SDL_VIDEODRIVER still chooses another.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "panel_view: %s\n", SDL_GetError());
        return 1;
    }
    int status = 1;
    {
        viewer_t viewer(root);
        if (viewer.open()) {
            // Events are taken a hundred times a second and the frame buffer
            // looked at 25 times. Not SDL_WaitEventTimeout: the wake-up it
            // sends to the window can reach the X server after the window
            // is gone, and the X error then ends the program.
            const Uint32 period_ms = 40;
            Uint32 due = SDL_GetTicks();
            for (bool running = true; running;) {
                SDL_Event ev;
                while (SDL_PollEvent(&ev)) {
                    if (ev.type == SDL_QUIT) running = false;
                    viewer.handle(ev);
                }
                if (SDL_TICKS_PASSED(SDL_GetTicks(), due)) {
                    viewer.poll_frame_buffer();
                    due = SDL_GetTicks() + period_ms;
                }
                if (running) SDL_Delay(10);
            }
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}
