// Parameter readers and answer writers of command handlers. The readers work
// on the current command's parameter text (ctx->param_ptr, ctx->param_len),
// which ends at the command's own ';'; they never read past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "remote/scpi_parser.h"
#include "remote/scpi_units.h"

// Readers: 1 on success, 0 on failure; 0 at once for a null result pointer.
// A missing mandatory parameter queues -109, a missing "," before a later
// parameter -103.
int scpi_param_next(scpi_context_t* ctx, int mandatory);
// The next token, blanks trimmed, up to the next "," (a block counts as one
// token). The value points into the message and is not zero-terminated.
int scpi_param_string(scpi_context_t* ctx, const char** value, int* len, int mandatory);
// As scpi_param_string, but a double-quoted value gives the text between the
// quotes. After a quoted value the text advances by the returned length only
// (the last character and the closing quote stay unread).
int scpi_param_text(scpi_context_t* ctx, const char** value, int* len, int mandatory);
// strtol base 0 / strtod; characters after the number queue -138, a number
// outside int32 or a NaN / infinity -222 (nothing is cut to fit).
int scpi_param_int(scpi_context_t* ctx, int32_t* value, int mandatory);
int scpi_param_double(scpi_context_t* ctx, double* value, int mandatory);
// An integer as IEEE 488.2 reads it (decimal, "#H", "#Q", "#B"; a real is
// rounded) within [min, max]. Nothing readable queues -224, characters after
// the number -138, a value outside the range -222; value is then unchanged.
int scpi_param_integer(scpi_context_t* ctx, int64_t min, int64_t max, int64_t* value, int mandatory);
// ON / OFF, or an integer (non-zero gives 1).
int scpi_param_bool(scpi_context_t* ctx, int32_t* value, int mandatory);
// Index of the first name (null-ended list) that the token matches by the
// node rule; no match queues -224.
int scpi_param_choice(scpi_context_t* ctx, const char* const* names, int32_t* index, int mandatory);
// A number with an optional unit suffix, or a special-number keyword. An
// unknown suffix queues -131. A missing optional number gives 1 with the
// default tag.
int scpi_param_number(scpi_context_t* ctx, scpi_number_t* value, int mandatory);

// Locate a token / a text within len bytes: its start offset and length.
int scpi_locate_token(const char* text, size_t len, size_t* start, size_t* token_len);
int scpi_locate_text(const char* text, size_t len, size_t* start, size_t* text_len);

// Writers: an item of the current command's answer, preceded by "," when it
// is not the first item of this command. They return the bytes written.
size_t scpi_result_string(scpi_context_t* ctx, const char* text);
size_t scpi_result_bytes(scpi_context_t* ctx, const void* data, int len);
size_t scpi_result_int(scpi_context_t* ctx, int32_t value);
size_t scpi_result_bool(scpi_context_t* ctx, int value);
size_t scpi_result_double(scpi_context_t* ctx, double value);
size_t scpi_result_text(scpi_context_t* ctx, const char* text);
