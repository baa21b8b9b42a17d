// Remote commands of the outputs: "C1:OUTP" / "C2:OUTP" (state, load,
// polarity), "C1:INVT", "C2:INVT" and "INVT" (also spelled INVERT), and
// "PROD" (model name and bandwidth).
#pragma once

#include <string>

struct scpi_context_t;

void scpi_output_register();
void scpi_invert_register();
void scpi_prod_register();

int scpi_ch1_outp(scpi_context_t* ctx);
int scpi_ch2_outp(scpi_context_t* ctx);
int scpi_ch1_outpq(scpi_context_t* ctx);
int scpi_ch2_outpq(scpi_context_t* ctx);
int scpi_ch1_invt(scpi_context_t* ctx);
int scpi_ch2_invt(scpi_context_t* ctx);
int scpi_invt(scpi_context_t* ctx);
int scpi_ch1_invtq(scpi_context_t* ctx);
int scpi_ch2_invtq(scpi_context_t* ctx);
int scpi_invtq(scpi_context_t* ctx);
int scpi_prod(scpi_context_t* ctx);
int scpi_prodq(scpi_context_t* ctx);

int scpi_invert(scpi_context_t* ctx, int ch);
int scpi_invert_query(scpi_context_t* ctx, int ch);

// Key handlers of OUTP (channel, upper-cased list) and their query twins.
int outp_state_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
int outp_load_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
int outp_plrt_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void outp_state_get_cmd(scpi_context_t* ctx, int ch);
void outp_load_get_cmd(scpi_context_t* ctx, int ch);
void outp_plrt_get_cmd(scpi_context_t* ctx, int ch);

// The load a LOAD value gives: 50 up to 50, the value up to 99999, 100000
// below 1000000, high impedance (1000000) from there.
int outp_load_from_ohms(double ohms);
