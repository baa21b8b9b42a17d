// Stand-in: the on-screen keyboard screen until it is built: a plain
// window that paints nothing, with its prompt, label and typed text and its
// key panel.
#pragma once

int pui_if_widget_soft_keyboard_initialize(int id);

// The keyboard's exit: while its menu (96) is current, closes it and
// answers 0; otherwise 1.
int pui_soft_keyboard_exit();
