// The system menu's commands: language (LAnGuaGe EN|CH|RU), the power-on
// settings source (SystemConFiG / Sys_CFG DEFAULT|LAST) and the key beeper
// (BUZZer ON|OFF), with their queries. Each registrar registers its
// command's forms; their order is that of scpi_register_all_commands.
#pragma once

void scpi_lagg_register();
void scpi_scfg_register();
void scpi_buzz_register();
