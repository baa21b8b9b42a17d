// "COUPling" and "MODE": the channel coupling, tracking and phase mode over
// SCPI, set and query, without a channel prefix.
#pragma once

struct scpi_context_t;

int scpi_coupling_set(scpi_context_t* ctx);
int scpi_coupling_query(scpi_context_t* ctx);
int scpi_mode_set(scpi_context_t* ctx);
int scpi_mode_query(scpi_context_t* ctx);

void scpi_coupling_register();
void scpi_mode_register();
