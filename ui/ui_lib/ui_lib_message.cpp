// Stand-in: the message boxes and panel texts (ui_lib_message.h).
#include "ui/ui_lib/ui_lib_message.h"

#include <atomic>

namespace {

std::atomic<int> g_progress_checks{0};
std::atomic<int> g_panel_rewrites{0};

}  // namespace

void ui_lib_check_progress_bar_done() { ++g_progress_checks; }
void ui_lib_update_para_panel() { ++g_panel_rewrites; }

int ui_lib_check_progress_bar_done_runs() { return g_progress_checks; }
int ui_lib_update_para_panel_runs() { return g_panel_rewrites; }
