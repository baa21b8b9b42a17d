// "VOLTPRT" and "VOLTPRT?": the output overload protection switch over
// SCPI, without a channel prefix.
#pragma once

struct scpi_context_t;

int scpi_voltprt_set(scpi_context_t* ctx);
int scpi_voltprt_query(scpi_context_t* ctx);

void scpi_voltprt_register();
