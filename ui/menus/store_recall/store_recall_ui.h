// Stand-in: the store/recall logic until it is built. No browser is open
// and no wave is loading behind the progress bar.
#pragma once

// Takes the digits (0) while menu 43, 44 or 45 is current; noted, 1.
int store_recall_ui_check_keys_allowed(int key);
// 1 while a large wave file loads behind the progress bar: 0.
int store_recall_get_progress_load();

// The Store/Recall key's opening of the browser: mode 1, menu 43, the
// current folder listed, screens 16 and 17 shown.
void store_recall_ui_open_browser();
