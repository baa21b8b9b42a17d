// Stand-in: the coupling and tracking menus' UI data until they are built.
#pragma once

// Creates the coupling and tracking menus' UI data: 1 once made; 0 while
// there is none to make.
int channel_ui_create_coupling_data();
