// The screen saver: "SCSV" / "SCREEN_SAVE" <OFF | minutes> and their
// queries.
#pragma once

void scpi_scsv_register();
