// The system commands: screen saver (SCSV), parameter copy (PAraCoPy), the
// sync output (C1:SYNC, C2:SYNC), number format (NumBerForMat), language
// (LAnGuaGe), the power-on settings source (SystemConFiG), the key beeper
// (BUZZer), the board test (BOARD_TEST?), the DAC reset (RESETADC) and the
// arbitrary-wave output mode with its sample rate (C1:SampleRATE,
// C2:SampleRATE). Every registrar registers its command's forms; the order
// of the registrars is that of scpi_register_all_commands.
#pragma once

void scpi_pacp_register();
void scpi_sync_register();
void scpi_nbfm_register();
void scpi_lagg_register();
void scpi_scfg_register();
void scpi_buzz_register();
void scpi_srate_register();
void scpi_scsv_register();
void scpi_board_test_register();
void scpi_resetadc_register();
