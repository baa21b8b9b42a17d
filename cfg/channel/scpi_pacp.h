// Parameter copy: "PAraCoPy C1,C2" copies channel 1's parameters to
// channel 2, "PAraCoPy C2,C1" the other way.
#pragma once

void scpi_pacp_register();
