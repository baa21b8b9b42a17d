// "ROSC" / "ROSCILLATOR" and their queries: the reference clock source
// over SCPI.
#pragma once

struct scpi_context_t;

int scpi_rosc_set_cmd(scpi_context_t* ctx);
int scpi_rosc_query_cmd(scpi_context_t* ctx);

void scpi_rosc_register();
