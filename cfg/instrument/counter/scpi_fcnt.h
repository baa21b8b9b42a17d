// "FreqCouNTer" ("FCNT") and its query: the frequency counter over SCPI.
#pragma once

struct scpi_context_t;
class scpi_keyword_map_t;

// The counter's input coupling words: AC 0, DC 1.
const scpi_keyword_map_t& scpi_fcnt_ac_dc_map();

int scpi_freq_counter_set_cmd(scpi_context_t* ctx);
int scpi_freq_counter_query_cmd(scpi_context_t* ctx);

void scpi_fcnt_register();
