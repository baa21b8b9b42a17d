// Stand-in: the LAN and GPIB setup screens and the LAN logo until they are built: plain windows of their ids that paint nothing, the setup
// screens with their address frames.
#pragma once

int pui_if_widget_eth_initialize(int id);
int pui_if_widget_gpib_initialize(int id);
int pui_if_widget_eth_logo_initialize(int id);

// The LAN (menu 37) and GPIB (menu 36) set-up screens' exits: noted, 1 (pass on).
int pui_eth_setting_exit();
int pui_gpib_setting_exit();
