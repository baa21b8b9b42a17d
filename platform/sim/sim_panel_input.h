// Inputs to the simulated front panel from outside the instrument. The host
// tool (tools/panel_input) and the live viewer (tools/panel_view) send them;
// the simulated panel's input server reads them and turns them into the key
// word, knob states and touch readings the panel drivers scan.
//
// Socket: "<sim root>panel/input.sock", a Unix datagram socket bound by the
// running instrument. One ASCII command a datagram:
//   "down <key>"     the key is held from now on
//   "up <key>"       the key is released
//   "knob <n>"       n detents, n != 0: n > 0 turns towards UI key 20 (raw
//                    code 14, encoder states 0xB, 0x3, 0x7), n < 0 towards
//                    UI key 19 (raw code 13, states 0x7, 0x3, 0xB)
//   "touch <x> <y>"  the pen is down at the upright screen pixel x, y
//   "untouch"        the pen is lifted
// <key> is a name of SIM_PANEL_KEYS. Every change of the key word is seen by
// at least one scan before the next change takes effect, so "down" followed
// at once by "up" is one short press. An unknown command is ignored.
//
// Keys held at power-up: "<sim root>panel/held_at_start.txt", key names
// separated by white space, read once when the panel is first scanned.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

struct sim_panel_key_t {
    const char* name;
    int bit;   // the bit of the 64-bit panel word that reads 0 while held
};

// The 31 keys of the front panel.
constexpr sim_panel_key_t SIM_PANEL_KEYS[] = {
    {"point", 37},    {"sign", 35},     {"0", 36},        {"1", 45},
    {"2", 44},        {"3", 43},        {"4", 53},        {"5", 52},
    {"6", 51},        {"7", 61},        {"8", 60},        {"9", 59},
    {"knob", 57},     {"left", 19},     {"right", 11},    {"out2", 3},
    {"soft1", 42},    {"soft2", 34},    {"soft3", 26},    {"soft4", 18},
    {"soft5", 10},    {"soft6", 2},     {"mod", 29},      {"sweep", 28},
    {"burst", 4},     {"param", 21},    {"utility", 20},  {"store", 12},
    {"waveforms", 13}, {"channel", 5},  {"out1", 27},
};

// The bit of the key named name, or -1.
int sim_panel_key_bit(const std::string& name);

// The socket of the panel whose simulation folder is sim_root ("<...>/sim/").
std::string sim_panel_input_socket(const std::string& sim_root);

// Sends one command to the panel listening on socket_path: 0, or -1 with
// errno set (no instrument listening, or the command does not fit).
int sim_panel_input_send(const std::string& socket_path, const std::string& command);

// The address of a Unix socket at path, however deep its folder: a path
// longer than sun_path holds is reached through a descriptor of its folder
// ("/proc/self/fd/<n>/<name>"), which *dir_fd then holds until the caller
// closes it after its bind or send (-1 when none was needed). False with
// errno set when the folder cannot be opened or the name is too long.
bool sim_panel_socket_address(const std::string& path, sockaddr_un* addr, socklen_t* length, int* dir_fd);
