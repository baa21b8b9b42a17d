// The carrier section of the channel-mode commands (MDWV, SWWV, BTWV): the
// key CARR followed by WVTP and basic-wave keys sets the channel's basic
// wave within the mode command, and the mode queries end with the
// carrier's items. Apart from WVTP every key is read and answered by the
// basic-wave command's own key handlers.
#pragma once

#include <string>

#include "cfg/scpi/scpi_keys.h"

struct scpi_context_t;

// The flag word that opens the carrier section.
extern const char* const carr_flag;
// The carrier's keys, null-ended; the mode commands know them too.
extern const char* const carr_keys[];

// Applies the carrier keys when the mode command's text holds CARR: WVTP
// first, then the basic-wave keys. The carrier's keys are its KEY,VALUE
// pairs after the first CARR, so a mode value that spells a carrier key
// (BTWV's TRMD,FALL) is no carrier key. A carrier key the text gives only
// before CARR counts as well, except FRQ: an FRQ before CARR is the mode
// command's.
void carr_set_cmd(scpi_context_t* ctx, int ch, const scpi_keys::mode_tokens_t& tokens);
// Appends "CARR,WVTP", the wave name and the carrier's parameters.
void carr_get_cmd(scpi_context_t* ctx, int ch);

// WVTP: a wave name sets the channel's basic wave type (the run mode is
// left to the configuration); another word queues -224 and changes nothing.
void carr_wave_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void carr_wave_type_get_cmd(scpi_context_t* ctx, int ch);
// WIDTH, except for a pulse carrier while modulation or burst runs.
void carr_width_get_cmd(scpi_context_t* ctx, int ch);
