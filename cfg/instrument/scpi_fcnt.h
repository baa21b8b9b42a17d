// "FreqCouNTer" ("FCNT") and its query: the frequency counter over SCPI.
#pragma once

struct scpi_context_t;

int scpi_freq_counter_set_cmd(scpi_context_t* ctx);
int scpi_freq_counter_query_cmd(scpi_context_t* ctx);

void scpi_fcnt_register();
