// The remote commands of the configuration, registered with the SCPI task
// in their fixed order.
#pragma once

void scpi_register_all_commands();
