// Inputs to the simulated front panel from outside the instrument. The host
// tool (tools/panel_input) and the live viewer (tools/panel_view) send them;
// the simulated panel's input server reads them and turns them into the key
// word, knob states and touch readings the panel drivers scan.
//
// Socket: "<sim root>panel/input.sock", a Unix datagram socket bound by the
// running instrument. One ASCII command a datagram:
//   "down <key>"       the key is held from now on
//   "up <key>"         the key is released
//   "tap <key>"        the key is pressed and released: one short press
//                      however long the scanner takes between its scans
//   "hold <key> <ms>"  the key is held from the second scan that reads it
//                      until a scan at least ms (0 to SIM_PANEL_HOLD_MAX_MS)
//                      after that scan had ended, then released: a long
//                      press for ms >= 1000 however loaded the machine is
//   "knob <n>"         n detents, 0 < |n| <= SIM_PANEL_KNOB_MAX: n > 0 turns
//                      up, towards UI key 19 (raw code 13, encoder states
//                      0x7, 0x3, 0xB), n < 0 down, towards UI key 20 (raw
//                      code 14, states 0xB, 0x3, 0x7)
//   "touch <x> <y>"    the pen is down at the upright screen pixel x, y
//   "touch raw <x> <y>" the pen is down where the converter reads x, y
//                      (0 to 4095 each)
//   "untouch"          the pen is lifted
// <key> is a name of SIM_PANEL_KEYS, or "raw <code>" with the raw key code
// the scanner gives the key (PANEL_KEY_BITS). Every change of the key word
// is seen by two scans before the next change takes effect, and each pen
// change waits until both axes were read after the one before; the changes
// of one command are queued together. A queue that holds
// SIM_PANEL_INPUT_QUEUE changes (with the answers waiting on them) refuses
// the commands that would add to it until the drivers have taken some.
//
// Answer: a sender with an address of its own (sim_panel_input_request)
// gets one datagram back, "ok" once the simulation has applied the command
// (for keys and the knob: once a scan has read the last change of the
// command, or, for a command that changes nothing, of those queued before
// it; for the pen: once its state is in force), or "error <why>" at once
// for a command refused. A sender without an address gets nothing.
//
// Keys held at power-up: "<sim root>panel/held_at_start.txt", key names
// separated by white space, read once when the panel is first scanned.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <string>

struct sim_panel_key_t {
    const char* name;
    int bit;   // the bit of the 64-bit panel word that reads 0 while held
};

// The bounds of the commands' numbers, the length of an input queue, and
// how long sim_panel_input_request waits for its answer.
constexpr int SIM_PANEL_KNOB_MAX = 100;
constexpr int SIM_PANEL_HOLD_MAX_MS = 60000;
constexpr size_t SIM_PANEL_INPUT_QUEUE = 512;
constexpr int SIM_PANEL_ANSWER_LIMIT_MS = 30000;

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
// The bit of the key the scanner gives that raw code, or -1.
int sim_panel_key_bit_of_code(int raw_code);

// The socket of the panel whose simulation folder is sim_root ("<...>/sim/").
std::string sim_panel_input_socket(const std::string& sim_root);

// Sends one command to the panel listening on socket_path and goes on at
// once, without an answer: 0, or -1 with errno set (no instrument
// listening, its queue full, or the command does not fit).
int sim_panel_input_send(const std::string& socket_path, const std::string& command);

// Sends one command from an address of its own and waits for the answer,
// at most limit_ms: 0 when it is "ok", else -1. *answer holds the answer,
// or "error <why>" when none came (nothing listening, no answer in time).
int sim_panel_input_request(const std::string& socket_path, const std::string& command, std::string* answer,
                            int limit_ms = SIM_PANEL_ANSWER_LIMIT_MS);

// The address of a Unix socket at path, however deep its folder: a path
// longer than sun_path holds is reached through a descriptor of its folder
// ("/proc/self/fd/<n>/<name>"), which *dir_fd then holds until the caller
// closes it after its bind or send (-1 when none was needed). False with
// errno set when the folder cannot be opened or the name is too long.
bool sim_panel_socket_address(const std::string& path, sockaddr_un* addr, socklen_t* length, int* dir_fd);
