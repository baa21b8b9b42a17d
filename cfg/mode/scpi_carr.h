// The carrier section of the channel-mode commands (MDWV, SWWV, BTWV): the
// key CARR followed by WVTP and basic-wave keys sets the channel's basic
// wave within the mode command, and the mode queries end with the
// carrier's items. Apart from WVTP every key is read and answered by the
// basic-wave command's own key handlers.
#pragma once

#include <string>

struct scpi_context_t;

// Applies the carrier keys when CARR is one of the list's tokens: WVTP
// first, then the basic-wave keys. The carrier's FRQ is the first FRQ after
// CARR (an FRQ before it belongs to the mode command); the other keys are
// looked for over the whole list. The list is upper-cased, its value tokens
// without blanks.
void carr_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
// Appends "CARR,WVTP", the wave name and the carrier's parameters.
void carr_get_cmd(scpi_context_t* ctx, int ch);

// WVTP: a wave name sets the channel's basic wave type (the run mode is
// left to the configuration); another word queues -224 and changes nothing.
void carr_wave_type_set_cmd(scpi_context_t* ctx, int ch, const std::string& list);
void carr_wave_type_get_cmd(scpi_context_t* ctx, int ch);
// WIDTH, except for a pulse carrier while modulation or burst runs.
void carr_width_get_cmd(scpi_context_t* ctx, int ch);
