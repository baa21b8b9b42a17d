/*
 * Reads a command's parameters from the window param_ptr / param_len of the context and writes the
 * items of its answer through the interface's write callback. The readers start with param_next,
 * which deals with blanks and the separating comma; the converting ones then take a token through
 * next_token and turn it into a value. The window shrinks as text is read, so a handler has to
 * read its parameters in the order they were sent. input_count and output_count decide when a
 * comma is required or written, and both must be zero when a handler starts. The writers all end
 * in emit.
 */
#include "remote/scpi_param_io.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote/scpi_status.h"

namespace {

// Keeps an absent parameter apart from a wrong separator, because scpi_param_number accepts the
// first when the parameter is optional but fails on the second.
enum next_result_t { NEXT_OK, NEXT_MISSING, NEXT_SEPARATOR };

inline bool is_space(char c)
{
    // isspace in the C locale
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void advance(scpi_context_t* ctx, size_t n)
{
    // The clamp keeps the unsigned param_len from wrapping round to a huge value.
    if (n > ctx->param_len) {
        n = ctx->param_len;
    }
    ctx->param_ptr += n;
    ctx->param_len -= n;
}

void skip_blanks(scpi_context_t* ctx)
{
    // With the length zeroed, param_next reports a missing parameter instead of reading through
    // the null pointer.
    if (ctx->param_ptr == nullptr) {
        ctx->param_len = 0;
        return;
    }
    advance(ctx, scpi_skip_whitespace(ctx->param_ptr, ctx->param_len));
}

// Moves the window to the start of the next parameter. The first one needs no comma, later ones
// do: with ", 7" left and input_count 1, the comma and blank are dropped and "7" remains. Once the
// comma is taken the call succeeds even if nothing follows, so after "5," a second
// scpi_param_string yields an empty token, not -109.
next_result_t param_next(scpi_context_t* ctx, int mandatory)
{
    skip_blanks(ctx);
    if (ctx->param_len == 0) {
        if (mandatory) {
            scpi_error_push(ctx, -109);
        }
        return NEXT_MISSING;
    }
    if (ctx->input_count > 0) {
        if (ctx->param_ptr[0] != ',') {
            scpi_error_push(ctx, -103);
            return NEXT_SEPARATOR;
        }
        advance(ctx, 1);
        skip_blanks(ctx);
    }
    // Counted before the value is converted, so a parameter that fails to convert still makes the
    // next one need its comma.
    ++ctx->input_count;
    return NEXT_OK;
}

// The next token as scpi_param_string reads it.
next_result_t next_token(scpi_context_t* ctx, int mandatory, const char** token, size_t* token_len)
{
    next_result_t why = param_next(ctx, mandatory);
    if (why != NEXT_OK) {
        return why;
    }
    size_t start = 0;
    size_t len = 0;
    scpi_locate_token(ctx->param_ptr, ctx->param_len, &start, &len);
    *token = ctx->param_ptr + start;
    *token_len = len;
    // The comma after the token stays in the window, where the next param_next looks for it.
    advance(ctx, start + len);
    skip_blanks(ctx);
    return NEXT_OK;
}

// Sends one answer item. output_count grows even without a write callback, and the comma is part
// of the returned sum: a second item "12" gives 3 when the callback reports the bytes it was
// handed.
size_t emit(scpi_context_t* ctx, const char* data, size_t len)
{
    if (ctx == nullptr) {
        return 0;
    }
    size_t (*write)(scpi_context_t*, const char*, size_t) =
        ctx->iface != nullptr ? ctx->iface->write : nullptr;
    size_t written = 0;
    if (write != nullptr) {
        if (ctx->output_count > 0) {
            written += write(ctx, ",", 1);
        }
        written += write(ctx, data, len);
    }
    ++ctx->output_count;
    return written;
}

}  // namespace

// Finds the token in front of the next comma, stepping over a leading block so that commas among
// its bytes do not end it. For "  #15ab,cd ,7", s is 2 and the block takes 8 bytes, so from is 10;
// the comma at 11 ends the token, the blank before it is trimmed, and the length is 8.
int scpi_locate_token(const char* text, size_t len, size_t* start, size_t* token_len)
{
    if (text == nullptr) {
        len = 0;
    }
    size_t s = scpi_skip_whitespace(text, len);
    size_t from = s + scpi_block_length(text + s, len - s);
    size_t end = len;
    const void* comma = from < len ? std::memchr(text + from, ',', len - from) : nullptr;
    if (comma != nullptr) {
        end = static_cast<size_t>(static_cast<const char*>(comma) - text);
    }
    // Trimming stops at from, so blanks that belong to the block's data are kept.
    while (end > from && is_space(text[end - 1])) {
        --end;
    }
    *start = s;
    *token_len = end - s;
    return 1;
}

// Handles a quoted text itself and passes the rest to scpi_locate_token. For "a,b" in double
// quotes followed by " ,5", the closing quote is at 4 and the comma at 6, giving start 1 and
// length 3; the comma inside the quotes is data.
int scpi_locate_text(const char* text, size_t len, size_t* start, size_t* text_len)
{
    if (text == nullptr) {
        len = 0;
    }
    size_t s = scpi_skip_whitespace(text, len);
    if (s >= len || text[s] != '"') {
        return scpi_locate_token(text, len, start, text_len);
    }
    const void* close = std::memchr(text + s + 1, '"', len - s - 1);
    if (close == nullptr) {
        return 0;
    }
    size_t q = static_cast<size_t>(static_cast<const char*>(close) - text);
    size_t after = q + 1 + scpi_skip_whitespace(text + q + 1, len - q - 1);
    // After the closing quote, blanks may follow, then a comma or the end of the text; other
    // characters make the text unreadable.
    if (after < len && text[after] != ',') {
        return 0;
    }
    *start = s + 1;
    *text_len = q - s - 1;
    return 1;
}

int scpi_param_next(scpi_context_t* ctx, int mandatory)
{
    if (ctx == nullptr) {
        return 0;
    }
    return param_next(ctx, mandatory) == NEXT_OK ? 1 : 0;
}

int scpi_param_string(scpi_context_t* ctx, const char** value, int* len, int mandatory)
{
    if (ctx == nullptr || value == nullptr || len == nullptr) {
        return 0;
    }
    const char* token = nullptr;
    size_t token_len = 0;
    if (next_token(ctx, mandatory, &token, &token_len) != NEXT_OK) {
        *value = "";
        return 0;
    }
    *value = token;
    *len = static_cast<int>(token_len);
    return 1;
}

int scpi_param_text(scpi_context_t* ctx, const char** value, int* len, int mandatory)
{
    if (ctx == nullptr || value == nullptr || len == nullptr) {
        return 0;
    }
    // param_next is used rather than next_token, which would split a quoted text at a comma inside
    // it.
    if (param_next(ctx, mandatory) != NEXT_OK) {
        *value = "";
        return 0;
    }
    size_t start = 0;
    size_t text_len = 0;
    if (!scpi_locate_text(ctx->param_ptr, ctx->param_len, &start, &text_len)) {
        *value = "";
        return 0;
    }
    *value = ctx->param_ptr + start;
    *len = static_cast<int>(text_len);
    advance(ctx, text_len);
    return 1;
}

namespace {

// A number parameter: the next token, converted whole, or -138 queued.
template <typename T>
int param_number(scpi_context_t* ctx, T* value, int mandatory, int (*convert)(const char*, size_t, T*))
{
    if (ctx == nullptr || value == nullptr) {
        return 0;
    }
    const char* token = nullptr;
    size_t token_len = 0;
    if (next_token(ctx, mandatory, &token, &token_len) != NEXT_OK) {
        return 0;
    }
    // Converting into a local leaves the caller's value unchanged on failure, even when the
    // converter has already stored an infinity.
    T v = 0;
    int r = convert(token, token_len, &v);
    if (r > 0) {  // read, but out of the value's range
        scpi_error_push(ctx, -222);
        return 0;
    }
    // The converter returns minus the characters it used, and they must cover the token: "12V" as
    // an int gives -2 against a length of 3, so -138 is queued.
    if (static_cast<size_t>(-r) != token_len) {
        scpi_error_push(ctx, -138);
        return 0;
    }
    *value = v;
    return 1;
}

// strtol base 0 into 64 bits: minus the characters used, or 1 when the
// number does not fit an int32 (never cut to it).
int convert_int(const char* text, size_t len, int32_t* value)
{
    // The token has no terminating zero, so strtoll needs a copy that ends where the token does.
    std::string copy(text, len);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long long v = std::strtoll(copy.c_str(), &end, 0);
    int used = static_cast<int>(end - copy.c_str());
    // The range is judged before trailing characters are: "3000000000x" fits 64 bits but exceeds
    // 2147483647, so it ends in -222 and not in -138.
    if (used > 0 && (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)) {
        return 1;
    }
    *value = static_cast<int32_t>(v);
    return -used;
}

// strtod: minus the characters used, or 1 for NaN or an infinity.
int convert_double(const char* text, size_t len, double* value)
{
    int used = scpi_str_to_double_n(text, len, value);
    if (used > 0 && !std::isfinite(*value)) {
        return 1;
    }
    return -used;
}

}  // namespace

int scpi_param_int(scpi_context_t* ctx, int32_t* value, int mandatory)
{
    return param_number(ctx, value, mandatory, convert_int);
}

int scpi_param_double(scpi_context_t* ctx, double* value, int mandatory)
{
    return param_number(ctx, value, mandatory, convert_double);
}

int scpi_param_integer(scpi_context_t* ctx, int64_t min, int64_t max, int64_t* value, int mandatory)
{
    if (ctx == nullptr || value == nullptr) {
        return 0;
    }
    const char* token = nullptr;
    size_t token_len = 0;
    if (next_token(ctx, mandatory, &token, &token_len) != NEXT_OK) {
        return 0;
    }
    // The result doubles as the error code, so a failure is queued unchanged.
    int r = scpi_read_checked_integer(token, token_len, min, max, value);
    if (r != SCPI_READ_OK) {
        scpi_error_push(ctx, r);
        return 0;
    }
    return 1;
}

int scpi_param_bool(scpi_context_t* ctx, int32_t* value, int mandatory)
{
    if (ctx == nullptr || value == nullptr) {
        return 0;
    }
    const char* token = nullptr;
    size_t token_len = 0;
    if (next_token(ctx, mandatory, &token, &token_len) != NEXT_OK) {
        return 0;
    }
    // The words are tried before the number, since neither would convert as an integer.
    if (scpi_match_node("ON", 2, token, token_len)) {
        *value = 1;
        return 1;
    }
    if (scpi_match_node("OFF", 3, token, token_len)) {
        *value = 0;
        return 1;
    }
    int32_t v = 0;
    if (static_cast<size_t>(scpi_str_to_long_n(token, token_len, &v)) != token_len) {
        scpi_error_push(ctx, -138);
        return 0;
    }
    *value = v != 0 ? 1 : 0;
    return 1;
}

int scpi_param_choice(scpi_context_t* ctx, const char* const* names, int32_t* index, int mandatory)
{
    if (ctx == nullptr || names == nullptr || index == nullptr) {
        return 0;
    }
    const char* token = nullptr;
    size_t token_len = 0;
    if (next_token(ctx, mandatory, &token, &token_len) != NEXT_OK) {
        return 0;
    }
    // The first match wins, so the order of names matters when a token fits more than one; the
    // null entry ends the scan.
    for (int32_t i = 0; names[i] != nullptr; ++i) {
        if (scpi_match_node(names[i], std::strlen(names[i]), token, token_len)) {
            *index = i;
            return 1;
        }
    }
    scpi_error_push(ctx, -224);
    return 0;
}

int scpi_param_number(scpi_context_t* ctx, scpi_number_t* value, int mandatory)
{
    if (ctx == nullptr || value == nullptr) {
        return 0;
    }
    // Set before reading, so that a missing optional parameter returns 1 with this tag already in
    // place; value and unit are not written in that case.
    value->special = SCPI_NUM_DEF;
    const char* token = nullptr;
    size_t token_len = 0;
    next_result_t why = next_token(ctx, mandatory, &token, &token_len);
    if (why == NEXT_MISSING) {
        return mandatory ? 0 : 1;
    }
    if (why != NEXT_OK) {
        return 0;
    }
    const scpi_special_number_def_t* specials =
        ctx->special_numbers != nullptr ? ctx->special_numbers : scpi_special_numbers_def;
    // Keywords are looked up before the text is read as a number. The context's own table, when
    // set, replaces the default one, and the same holds for the units below.
    int tag = scpi_special_number_find(specials, token, token_len);
    if (tag != SCPI_NUM_NUMBER) {
        value->value = 0;
        value->unit = SCPI_UNIT_NONE;
        value->special = tag;
        return 1;
    }
    value->special = SCPI_NUM_NUMBER;
    value->unit = SCPI_UNIT_NONE;
    const scpi_unit_def_t* units = ctx->units != nullptr ? ctx->units : scpi_units_def;
    if (!scpi_read_value_with_unit(units, token, token_len, value, nullptr)) {
        scpi_error_push(ctx, -131);
        return 0;
    }
    return 1;
}

size_t scpi_result_string(scpi_context_t* ctx, const char* text)
{
    if (text == nullptr) {
        text = "";
    }
    return emit(ctx, text, std::strlen(text));
}

size_t scpi_result_bytes(scpi_context_t* ctx, const void* data, int len)
{
    // Null data or a negative length becomes an empty item, which still counts and so still gets
    // its comma.
    if (data == nullptr || len < 0) {
        len = 0;
        data = "";
    }
    return emit(ctx, static_cast<const char*>(data), static_cast<size_t>(len));
}

size_t scpi_result_int(scpi_context_t* ctx, int32_t value)
{
    // The longest int32, "-2147483648", has 11 characters; the twelfth byte is for the terminating
    // zero.
    char buffer[12];
    int n = scpi_long_to_str(value, buffer, sizeof(buffer));
    return emit(ctx, buffer, static_cast<size_t>(n));
}

size_t scpi_result_bool(scpi_context_t* ctx, int value)
{
    return scpi_result_int(ctx, value ? 1 : 0);
}

size_t scpi_result_double(scpi_context_t* ctx, double value)
{
    char buffer[32];
    int n = scpi_double_to_str(value, buffer, sizeof(buffer));
    return emit(ctx, buffer, static_cast<size_t>(n));
}

size_t scpi_result_text(scpi_context_t* ctx, const char* text)
{
    if (text == nullptr) {
        text = "";
    }
    std::string quoted;
    // Two extra bytes for the quotes, so the text is built without a second allocation.
    quoted.reserve(std::strlen(text) + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return emit(ctx, quoted.data(), quoted.size());
}
