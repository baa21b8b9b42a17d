// Test support for the built instrument: starting it until VXI-11 serves,
// the simulated FPGA's state file, and edits of a settings file's text.
#pragma once

#include <initializer_list>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "tests/support/app_dir.h"

namespace vek_test {

// Starts the instrument and waits until VXI-11 serves: its TCP port, or 0.
int start_serving(instrument_process& proc);

// The ports of an instrument's VXI-11 service, 0 when it does not serve.
struct vxi11_ports {
    int tcp = 0;
    int udp = 0;
};

// Starts the instrument in dir until VXI-11 serves, up to 5 attempts: on the
// machine-wide port mapper an instrument of another program may take the
// entries while this one registers, and this one then runs without VXI-11.
// A start that ends, or runs without reaching VXI-11, is not tried again.
// Each attempt first removes the output of the one before. proc holds the
// last attempt (its stderr_text() tells why when it never served).
vxi11_ports start_instrument(const temp_app_dir& dir, std::unique_ptr<instrument_process>& proc);
// The "<field>=<value>" lines of a state text (a line without '=' is
// skipped), and those of "sim/fpga/state.txt" in the directory.
std::map<std::string, std::string> state_fields(const std::string& text);
// Waits (a while at most) until the simulated panel's buzzer of the
// application folder (with its trailing '/') has sounded at least n times
// and is silent again: the number of sounds then.
int panel_sounds_heard(const std::string& app_dir, int n);
std::map<std::string, std::string> fpga_state(const temp_app_dir& dir);
// Waits (a while at most) until the front panel of the instrument in the
// directory has started and put its first picture into the frame buffer,
// so that what it builds at start no longer grows the process: true then.
bool front_panel_painted(const temp_app_dir& dir, instrument_process& proc);
// Replaces the content of the first "<tag>...</tag>" after the anchors,
// found one after the other; false when one is missing.
bool replace_after(std::string& text, std::initializer_list<const char*> anchors, const std::string& tag,
                   const std::string& content);

// Gives the unit in the directory that product id (it chooses the series):
// false when the system-information file has no product id.
bool set_product_id(const temp_app_dir& dir, const std::string& id);

}  // namespace vek_test
