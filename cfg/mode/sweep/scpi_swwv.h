// "C1:SWeepWaVe" and "C2:SWeepWaVe" (SWWV) with their queries: a channel's
// sweep on or off and its parameters, and the carrier after CARR, in one
// command.
#pragma once

struct scpi_context_t;

// Registers the four patterns and their short forms.
void scpi_swwv_register();

// The set: 1, or -1 from C2 while tracking is on (nothing changed).
int scpi_ch1_swwv(scpi_context_t* ctx);
int scpi_ch2_swwv(scpi_context_t* ctx);
// The query: always 1.
int scpi_ch1_swwvq(scpi_context_t* ctx);
int scpi_ch2_swwvq(scpi_context_t* ctx);
