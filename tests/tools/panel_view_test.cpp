// The panel window as a person uses it, on an X server of the test's own:
// its window shows the simulation folder's frame buffer as the PNG renderer
// draws it, and keys, wheel and mouse typed into it arrive at the panel's
// input socket as the protocol's commands.
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"
#include "tests/support/app_dir.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using vek_test::read_file;
using vek_test::write_file;

const std::string TOOLS = std::string(VEK_BINARY_DIR) + "/tools/";

// Polls cond until it holds; false when it still does not after a long
// while (something is broken, not slow).
bool eventually(const std::function<bool()>& cond, int seconds = 60) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program of the test's, its output in a file; ended and reaped at the
// end. pass_fd, when given, is the program's descriptor 3.
class child_t {
public:
    child_t(const std::vector<std::string>& argv, const std::string& log, int pass_fd = -1) : log_(log) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Ends with a test that is stopped short (asked, so the X server
            // removes its lock file), also when the test ended before this.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            if (pass_fd >= 0) dup2(pass_fd, 3);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    // Asked to end first, so the X server removes its lock file; killed
    // when it does not.
    ~child_t() {
        if (pid_ <= 0 || status_ != -1) return;
        kill(pid_, SIGTERM);
        if (!eventually([&] { return !running(); }, 10)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    bool running() {
        if (status_ == -1 && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0) return true;
        return false;
    }
    int status() const { return status_; }
    std::string output() const { return read_file(log_); }

private:
    std::string log_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// An X server on a display number it picks free, for this test alone.
class x_server_t {
public:
    explicit x_server_t(const std::string& dir) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        server_.reset(new child_t({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"},
                                  dir + "xvfb.log", fds[1]));
        close(fds[1]);
        // The server writes its display number once it takes connections;
        // one that never does is given up on.
        std::string number;
        char c;
        pollfd ready{fds[0], POLLIN, 0};
        while (poll(&ready, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
            setenv("DISPLAY", display_.c_str(), 1);
        }
    }
    const std::string& display() const { return display_; }
    std::string log() const { return server_ ? server_->output() : ""; }

private:
    std::unique_ptr<child_t> server_;
    std::string display_;
};

// What a shell command prints; status its wait status.
std::string output_of(const std::string& command, int* status = nullptr) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int s = pclose(p);
    if (status) *status = s;
    return text;
}

void xdotool(const std::string& args) {
    int status = -1;
    const std::string out = output_of("xdotool " + args + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "xdotool " << args << ": " << out;
}

struct picture_t {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const picture_t& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
};

picture_t read_png(const std::string& path) {
    picture_t pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pic;
    pic.w = static_cast<int>(image.width);
    pic.h = static_cast<int>(image.height);
    pic.rgb = std::move(rgb);
    return pic;
}

// Where two pictures first differ, for a failure message.
std::string difference(const picture_t& got, const picture_t& want) {
    if (got.w != want.w || got.h != want.h)
        return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", expected " +
               std::to_string(want.w) + " x " + std::to_string(want.h);
    for (size_t i = 0; i < got.rgb.size(); ++i) {
        if (got.rgb[i] != want.rgb[i]) {
            const size_t px = i / 3;
            char text[160];
            std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %02x%02x%02x, expected %02x%02x%02x",
                          px % got.w, px / got.w, got.rgb[px * 3], got.rgb[px * 3 + 1], got.rgb[px * 3 + 2],
                          want.rgb[px * 3], want.rgb[px * 3 + 1], want.rgb[px * 3 + 2]);
            return text;
        }
    }
    return "none";
}

// The panel's input socket, bound by the test in the instrument's place.
// Bound through the folder's descriptor, so a deep folder works too.
class panel_socket_t {
public:
    explicit panel_socket_t(const std::string& sim_root) {
        plat_make_dirs(sim_root + "panel");
        dir_ = open((sim_root + "panel").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/input.sock", dir_);
        bound_ = dir_ >= 0 && fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~panel_socket_t() {
        if (fd_ >= 0) close(fd_);
        if (dir_ >= 0) close(dir_);
    }
    bool bound() const { return bound_; }
    // The next command, or "(nothing)" when none comes.
    std::string next() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 60000) != 1) return "(nothing)";
        char buf[256];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        return n < 0 ? "(error)" : std::string(buf, static_cast<size_t>(n));
    }

private:
    int dir_ = -1, fd_ = -1;
    bool bound_ = false;
};

int ignore_x_error(Display*, XErrorEvent*) { return 0; }  // a window gone between two requests

class PanelView : public ::testing::Test {
protected:
    PanelView() : dir_(false), x_(dir_.path()) {}
    ~PanelView() override {
        viewer_.reset();
        if (display_) XCloseDisplay(display_);
    }
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (output_of(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_FALSE(x_.display().empty()) << "no X server: " << x_.log();
        // The test's own connection, open before the viewer's: the X server
        // now and then refuses a connection opened while another opens, so
        // the viewer's window is looked for over this one, not by a tool
        // started again and again while the viewer starts.
        display_ = XOpenDisplay(x_.display().c_str());
        ASSERT_NE(display_, nullptr);
        XSetErrorHandler(ignore_x_error);
        // SDL unloads the system libraries it loaded (D-Bus, the X
        // extensions) before a sanitizer's leak check, whose reports of
        // their memory then cannot be told apart: the viewer runs without
        // that check, the others stay on.
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : "") + "detect_leaks=0").c_str(), 1);
    }

    // The viewer's window when it is on the screen, or 0.
    Window shown_window() {
        const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root, parent, *children = nullptr, found = 0;
        unsigned n = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success && data) {
                XWindowAttributes a;
                if (items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(viewer_->pid()) &&
                    XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                XFree(data);
            }
        }
        if (children) XFree(children);
        return found;
    }

    // Starts the viewer on sim_root and waits for its window on the screen.
    void start_viewer(const std::string& sim_root) {
        viewer_.reset(new child_t({TOOLS + "panel_view", sim_root}, dir_.file("viewer.log")));
        Window w = 0;
        ASSERT_TRUE(eventually([&] { return (w = shown_window()) != 0 || !viewer_->running(); }));
        ASSERT_NE(w, 0u) << "the viewer shows no window: " << viewer_->output();
        window_ = std::to_string(w);
    }
    picture_t capture() {
        const std::string png = dir_.file("window.png");
        ::unlink(png.c_str());
        output_of("import -window " + window_ + " png:" + png + " 2>/dev/null");
        return read_png(png);
    }
    // Waits until the window shows want.
    ::testing::AssertionResult shows(const picture_t& want) {
        picture_t got;
        if (eventually([&] { return (got = capture()) == want || !viewer_->running(); }) && got == want)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << difference(got, want) << "; viewer: " << viewer_->output();
    }

    vek_test::temp_app_dir dir_;
    x_server_t x_;
    Display* display_ = nullptr;
    std::unique_ptr<child_t> viewer_;
    std::string window_;
};

// Writes a w x h frame buffer whose upright picture differs from pixel to
// pixel and from seed to seed, then counts the flush; fb_png's picture of it.
picture_t flush_picture(const std::string& sim_root, const std::string& png, int w, int h, unsigned seed,
                        int flushes) {
    std::string fb(static_cast<size_t>(w) * h * 4, '\0');
    for (size_t i = 0; i < fb.size() / 4; ++i) {
        const uint32_t word = (static_cast<uint32_t>(i) * 2654435761u + seed * 40503u) & 0xFFFFFFu;
        std::memcpy(&fb[i * 4], &word, 4);
    }
    write_file(sim_root + "dev/fb0.tmp", fb);
    ::rename((sim_root + "dev/fb0.tmp").c_str(), (sim_root + "dev/fb0").c_str());
    write_file(sim_root + "dev/fb0.flushes.tmp", std::to_string(flushes) + "\n");
    ::rename((sim_root + "dev/fb0.flushes.tmp").c_str(), (sim_root + "dev/fb0.flushes").c_str());
    const std::string cmd = TOOLS + "fb_png " + sim_root + "dev/fb0 " + png + " " + std::to_string(w) + " " +
                            std::to_string(h);
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    return read_png(png);
}

TEST_F(PanelView, TheWindowShowsEachFlushedPictureAsThePngRendererDoes) {
    const std::string sim = dir_.file("sim/");
    plat_make_dirs(sim + "dev");
    // Before the instrument made its frame buffer: a black window.
    ASSERT_NO_FATAL_FAILURE(start_viewer(sim));
    picture_t black;
    black.w = 480;
    black.h = 272;
    black.rgb.assign(480 * 272 * 3, 0);
    ASSERT_TRUE(shows(black)) << "before the frame buffer exists";
    const std::string png = dir_.file("fb.png");
    ASSERT_TRUE(shows(flush_picture(sim, png, 480, 272, 1, 1))) << "the first picture";
    ASSERT_TRUE(shows(flush_picture(sim, png, 480, 272, 2, 2))) << "the next flush";
    write_file(sim + "dev/fb0.info", "320 240 32\n");
    ASSERT_TRUE(shows(flush_picture(sim, png, 320, 240, 3, 3))) << "a screen of another size";
    EXPECT_TRUE(viewer_->running());
}

// Each step types or clicks into the window with xdotool and names the
// commands that must arrive next; a step with none must send nothing, which
// the next step's first command shows.
struct input_step_t {
    const char* xdotool;               // "%w" stands for the window
    std::vector<const char*> commands;
};

const std::vector<input_step_t> INPUT_STEPS = {
    {"key 0", {"down 0", "up 0"}},             {"key 1", {"down 1", "up 1"}},
    {"key 2", {"down 2", "up 2"}},             {"key 3", {"down 3", "up 3"}},
    {"key 4", {"down 4", "up 4"}},             {"key 5", {"down 5", "up 5"}},
    {"key 6", {"down 6", "up 6"}},             {"key 7", {"down 7", "up 7"}},
    {"key 8", {"down 8", "up 8"}},             {"key 9", {"down 9", "up 9"}},
    {"key KP_7", {"down 7", "up 7"}},          {"key period", {"down point", "up point"}},
    {"key KP_Decimal", {"down point", "up point"}},
    {"key minus", {"down sign", "up sign"}},   {"key KP_Subtract", {"down sign", "up sign"}},
    {"key F1", {"down soft1", "up soft1"}},    {"key F2", {"down soft2", "up soft2"}},
    {"key F3", {"down soft3", "up soft3"}},    {"key F4", {"down soft4", "up soft4"}},
    {"key F5", {"down soft5", "up soft5"}},    {"key F6", {"down soft6", "up soft6"}},
    {"key Left", {"down left", "up left"}},    {"key Right", {"down right", "up right"}},
    {"key Return", {"down knob", "up knob"}},  {"key KP_Enter", {"down knob", "up knob"}},
    {"key x q Up F7", {}},  // not panel keys
    {"key m", {"down mod", "up mod"}},         {"key s", {"down sweep", "up sweep"}},
    {"key b", {"down burst", "up burst"}},     {"key p", {"down param", "up param"}},
    {"key u", {"down utility", "up utility"}}, {"key r", {"down store", "up store"}},
    {"key w", {"down waveforms", "up waveforms"}},
    {"key c", {"down channel", "up channel"}},
    {"key F9", {"down out1", "up out1"}},      {"key F10", {"down out2", "up out2"}},
    // A held key stays down while another is pressed and released.
    {"keydown m", {"down mod"}},
    {"keydown s keyup s", {"down sweep", "up sweep"}},
    {"keyup m", {"up mod"}},
    // The wheel turns the knob a detent a notch, up towards the step up
    // (UI key 19); moving the pointer alone, the sideways wheel and the
    // right button send nothing.
    {"mousemove --window %w 10 10 click 6 click 3", {}},
    {"click 4", {"knob 1"}},
    {"click 5 click 5", {"knob -1", "knob -1"}},
    // A drag is the pen following the pointer, kept on the screen.
    {"mousemove --window %w 100 50 mousedown 1", {"touch 100 50"}},
    {"mousemove --window %w 120 60", {"touch 120 60"}},
    {"mousemove --window %w 600 -5", {"touch 479 0"}},
    {"mouseup 1", {"untouch"}},
};

TEST_F(PanelView, KeysWheelAndDragArriveAsThePanelsCommands) {
    // A deep folder too: its socket path is longer than a socket address holds.
    for (const std::string& sim : {dir_.file("sim/"), dir_.file(std::string(100, 'd') + "/sim/")}) {
        SCOPED_TRACE(sim);
        panel_socket_t panel(sim);
        ASSERT_TRUE(panel.bound()) << std::strerror(errno);
        ASSERT_NO_FATAL_FAILURE(start_viewer(sim));
        ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window_));
        for (const input_step_t& step : INPUT_STEPS) {
            SCOPED_TRACE(step.xdotool);
            std::string args = step.xdotool;
            for (size_t at; (at = args.find("%w")) != std::string::npos;) args.replace(at, 2, window_);
            ASSERT_NO_FATAL_FAILURE(xdotool(args));
            for (const char* command : step.commands) ASSERT_EQ(panel.next(), command);
        }
        viewer_.reset();
    }
}

TEST_F(PanelView, WithoutAPanelListeningInputsAreDroppedAndTheWindowGoesOn) {
    const std::string sim = dir_.file("sim/");
    ASSERT_NO_FATAL_FAILURE(start_viewer(sim));
    ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window_));
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown m"));
    ASSERT_TRUE(eventually([&] { return viewer_->output().find("no panel listening") != std::string::npos; }))
        << viewer_->output();
    // The instrument comes up: what comes from now on reaches it, the
    // release of the key held before too, so that key is not left held.
    panel_socket_t panel(sim);
    ASSERT_TRUE(panel.bound());
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup m key c"));
    EXPECT_EQ(panel.next(), "up mod");
    EXPECT_EQ(panel.next(), "down channel");
    EXPECT_EQ(panel.next(), "up channel");
    EXPECT_TRUE(viewer_->running());
}

TEST_F(PanelView, ClosingTheWindowEndsTheViewer) {
    ASSERT_NO_FATAL_FAILURE(start_viewer(dir_.file("sim/")));
    // What a window manager sends when its close button is clicked.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = std::stoul(window_);
    ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, ev.xclient.window, False, NoEventMask, &ev);
    XFlush(display_);
    ASSERT_TRUE(eventually([&] { return !viewer_->running(); }));
    EXPECT_TRUE(WIFEXITED(viewer_->status()) && WEXITSTATUS(viewer_->status()) == 0)
        << viewer_->status() << ": " << viewer_->output();
}

}  // namespace
