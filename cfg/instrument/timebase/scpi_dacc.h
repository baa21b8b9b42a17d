// "DACC" / "DAC_CODE" and their queries: the reference-oscillator trim code
// over SCPI, on the series that trims its reference.
#pragma once

struct scpi_context_t;

int scpi_dacc_set_cmd(scpi_context_t* ctx);
int scpi_dacc_query_cmd(scpi_context_t* ctx);

void scpi_dacc_register();
