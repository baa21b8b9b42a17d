// Stand-in: the message dialog and progress bar screens until they are built: plain
// windows that paint nothing, with the dialog's sixteen translated lines
// (two per message group, each showing its group's empty entry) and the
// progress bar's translated title.
#pragma once

int pui_if_widget_progress_bar_initialize(int id);
int pui_if_widget_message_dialog_initialize(int id);

// Hides the dialog (screen 22) and wakes the screen saver; no menu was
// left for it, so none is made current again. Noted (ui/ui_lib/ui_lib_stand_in.h).
void pui_close_message_dialog();
