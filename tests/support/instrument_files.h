// Test support for the built instrument: starting it until VXI-11 serves,
// the simulated FPGA's state file, and edits of a settings file's text.
#pragma once

#include <initializer_list>
#include <cstddef>
#include <map>
#include <string>

#include "tests/support/app_dir.h"

namespace vek_test {

// Starts the instrument and waits until VXI-11 serves: its TCP port, or 0.
int start_serving(instrument_process& proc);
// The "<field>=<value>" lines of "sim/fpga/state.txt" in the directory.
std::map<std::string, std::string> fpga_state(const temp_app_dir& dir);
// Replaces the content of the first "<tag>...</tag>" after the anchors,
// found one after the other; false when one is missing.
bool replace_after(std::string& text, std::initializer_list<const char*> anchors, const std::string& tag,
                   const std::string& content);

// Gives the unit in the directory that product id (it chooses the series):
// false when the system-information file has no product id.
bool set_product_id(const temp_app_dir& dir, const std::string& id);

// How often what stands in text (without overlaps).
size_t count_of(const std::string& text, const std::string& what);

}  // namespace vek_test
