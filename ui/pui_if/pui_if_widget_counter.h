// Stand-in: the frequency counter screen until it is built: a plain window
// of its id and rectangle that paints nothing, with the texts the counter's
// rows write: the column titles (16 to 19), the bottom row's name and value
// (20, 43) and the statistics cells (51 to 74, column by column).
#pragma once

int pui_if_widget_counter_initialize(int id);
