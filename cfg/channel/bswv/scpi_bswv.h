// Remote commands of the basic wave and its harmonics ("C1:BSWV", "C2:BSWV",
// "C1:HARM", "C2:HARM" and their queries) and their per-key handlers, which
// the carrier parts of the modulation and burst commands use as well.
//
// A set handler takes the command's context (for the error queue), the
// channel and the whole upper-cased parameter list; a query handler appends
// its items to the running command's answer, nothing when its key does not
// apply to the channel's current wave type.
#pragma once

#include <string>

struct scpi_context_t;

// toupper of the C locale on every character, in place.
void scpi_str_toupper(char* text);

// Registers "FIRST:TEST?", BaSicWaVe, HARMonic and BaSic_WaVe for C1 and C2.
void scpi_bswv_register();

int scpi_first_test(scpi_context_t* ctx);
int scpi_ch1_bswv(scpi_context_t* ctx);
int scpi_ch2_bswv(scpi_context_t* ctx);
int scpi_ch1_bswvq(scpi_context_t* ctx);
int scpi_ch2_bswvq(scpi_context_t* ctx);
int scpi_ch1_harm(scpi_context_t* ctx);
int scpi_ch2_harm(scpi_context_t* ctx);
int scpi_ch1_harmq(scpi_context_t* ctx);
int scpi_ch2_harmq(scpi_context_t* ctx);

void scpi_bswv_set_dispatch(scpi_context_t* ctx, int ch);
void scpi_bswv_query(scpi_context_t* ctx, int ch);
void scpi_harm_set_dispatch(scpi_context_t* ctx, int ch);
void scpi_harm_query(scpi_context_t* ctx, int ch);

// 1 unless wave combining is on and the model cannot combine square waves.
int bswv_wvtp_square_allowed();

// Key set handlers. WVTP answers 0, or -1 for a word that is not a wave name.
int bswv_wvtp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_frq_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_peri_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_amp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_ofst_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_hlev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_llev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_phse_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_square_duty_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_sym_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_pulse_duty_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_width_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_rise_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_fall_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_dly_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_stdev_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_mean_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_bandstate_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void bswv_bandwidth_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void harm_state_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void harm_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void harm_order_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void harm_amp_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void harm_phase_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);

// Key query handlers.
void bswv_wvtp_get_cmd(scpi_context_t* ctx, int ch);
void bswv_frq_get_cmd(scpi_context_t* ctx, int ch);
void bswv_peri_get_cmd(scpi_context_t* ctx, int ch);
void bswv_amp_get_cmd(scpi_context_t* ctx, int ch);
void bswv_ofst_get_cmd(scpi_context_t* ctx, int ch);
void bswv_hlev_get_cmd(scpi_context_t* ctx, int ch);
void bswv_llev_get_cmd(scpi_context_t* ctx, int ch);
void bswv_phse_get_cmd(scpi_context_t* ctx, int ch);
void bswv_square_duty_get_cmd(scpi_context_t* ctx, int ch);
void bswv_sym_get_cmd(scpi_context_t* ctx, int ch);
void bswv_pulse_duty_get_cmd(scpi_context_t* ctx, int ch);
void bswv_width_get_cmd(scpi_context_t* ctx, int ch);
void bswv_rise_get_cmd(scpi_context_t* ctx, int ch);
void bswv_fall_get_cmd(scpi_context_t* ctx, int ch);
void bswv_dly_get_cmd(scpi_context_t* ctx, int ch);
void bswv_stdev_get_cmd(scpi_context_t* ctx, int ch);
void bswv_mean_get_cmd(scpi_context_t* ctx, int ch);
void bswv_bandstate_get_cmd(scpi_context_t* ctx, int ch);
void bswv_bandwidth_get_cmd(scpi_context_t* ctx, int ch);
void harm_state_get_cmd(scpi_context_t* ctx, int ch);
void harm_type_get_cmd(scpi_context_t* ctx, int ch);
void harm_order_get_cmd(scpi_context_t* ctx, int ch);
void harm_amp_get_cmd(scpi_context_t* ctx, int ch);
void harm_phase_get_cmd(scpi_context_t* ctx, int ch);
