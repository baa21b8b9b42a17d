// Stand-in: the UI function library's window updates (ui_lib_function.h).
#include "ui/ui_lib/ui_lib_function.h"

#include <atomic>

namespace {

std::atomic<int> g_runs{0};

}  // namespace

void ui_lib_update_input_windows() { ++g_runs; }

int ui_lib_update_input_windows_runs() { return g_runs; }
