// "C1:BursTWaVe" and "C2:BursTWaVe" (BTWV) with their queries: a channel's
// burst on or off, its settings, a manual trigger and the carrier after
// CARR, in one command.
#pragma once

struct scpi_context_t;

// Registers the four patterns and their short forms.
void scpi_btwv_register();

// The set: 1, or -1 from C2 while tracking is on (nothing changed).
int scpi_ch1_btwv(scpi_context_t* ctx);
int scpi_ch2_btwv(scpi_context_t* ctx);
// The query: always 1.
int scpi_ch1_btwvq(scpi_context_t* ctx);
int scpi_ch2_btwvq(scpi_context_t* ctx);
