// Stand-in: the built-in wave list until it is built: a plain window of
// its id and rectangle in the parameter panel that paints nothing.
#pragma once

int pui_if_widget_built_in_initialize(int id);
