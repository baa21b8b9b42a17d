// Stand-in: the on-screen keyboard screen until it is built: a plain
// window that paints nothing, with its prompt, label and typed text and its
// key panel.
#pragma once

int pui_if_widget_soft_keyboard_initialize(int id);
