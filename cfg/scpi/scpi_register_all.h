// The remote commands of the configuration, registered with the SCPI task
// in their fixed order.
#pragma once

void scpi_register_all_commands();

// The calibration's command group, registered at its place in the order;
// the calibration library lives above the configuration and installs it
// before the Config task starts.
void scpi_set_cali_registrar(void (*registrar)());
