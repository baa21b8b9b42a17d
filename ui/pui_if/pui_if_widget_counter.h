// Stand-in: the frequency counter screen until it is built: a plain window
// of its id and rectangle that paints nothing.
#pragma once

int pui_if_widget_counter_initialize(int id);
