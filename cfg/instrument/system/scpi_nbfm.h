// The number format: "NumBerForMat" / "NumBer_ForMat" PNT,<COMMA|DOT>,
// SEPT,<OFF|ON|SPACE> and their queries.
#pragma once

void scpi_nbfm_register();
