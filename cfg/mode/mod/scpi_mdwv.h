// "C1:MoDulateWaVe" and "C2:MoDulateWaVe" (MDWV) with their queries: a
// channel's modulation on or off, its type and parameters, and the carrier
// after CARR, in one command.
#pragma once

struct scpi_context_t;

// Registers the four patterns and their short forms.
void scpi_mdwv_register();

// The set: 1, or -1 from C2 while tracking is on (nothing changed).
int scpi_ch1_mdwv(scpi_context_t* ctx);
int scpi_ch2_mdwv(scpi_context_t* ctx);
// The query: always 1.
int scpi_ch1_mdwvq(scpi_context_t* ctx);
int scpi_ch2_mdwvq(scpi_context_t* ctx);
