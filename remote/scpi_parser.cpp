/*
 * Splits a received message into commands, finds the table entry whose pattern matches each header
 * and runs its handler. scpi_input takes over the message and hands it to scpi_parse, which cuts
 * out a header, completes it from the previous one, finds the command's end and looks the header
 * up. It then points the context at the parameter text and calls scpi_process_command, which runs
 * the handler and checks for text left unread. The parameter pointers refer into the message
 * buffer, so that buffer must stay unchanged while handlers run. Errors in one command are queued
 * and parsing goes on with the next.
 */
#include "remote/scpi_parser.h"

#include <cstring>

#include "platform/ui_hooks.h"
#include "remote/scpi_status.h"

// Text of the command being handled: scpi_parse adds to it before the lookup, so it is filled by
// the time an error for that command is pushed, and scpi_process_command clears it after the
// handler.
std::string scpi_current_command_text;

namespace {

inline bool is_space(char c)
{
    // isspace in the C locale
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A header ends at a blank as well, unlike a command, which runs on through its parameters to ';'
// or a line end.
inline bool ends_header(char c)
{
    return c == ' ' || c == ';' || c == '\r' || c == '\n' || c == '\t';
}

inline bool ends_command(char c)
{
    return c == ';' || c == '\r' || c == '\n';
}

inline bool is_pattern_separator(char c)
{
    return c == '?' || c == ':' || c == '[' || c == ']';
}

inline bool is_lower(char c)
{
    return c >= 'a' && c <= 'z';
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Folds ASCII letters only, whatever the locale; going through unsigned char keeps bytes above 127
// from turning negative.
inline unsigned char fold(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// strncasecmp(a, b, n) == 0 in the C locale: equal ignoring case up to n
// characters or up to a zero byte that both share.
inline bool equal_nocase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = fold(a[i]);
        if (ca != fold(b[i])) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
    return true;
}

inline bool compare_nocase(const char* a, size_t a_len, const char* b, size_t b_len)
{
    return a_len == b_len && equal_nocase(a, b, a_len);
}

// Accepts a node in its long or short form, ignoring case. The short form is the part before the
// first lower-case letter, the optional rest runs up to a digit, and a numeric ending is required
// in both forms. For "OUTPut1", k is 4 and d is 2: "OUTPUT1" matches whole, "OUTP1" matches
// through its "1", and "OUTP" fails because the digit is absent. "VOLTA" does not match "VOLTage",
// as partial long forms are not accepted.
int match_node(const char* p, size_t pl, const char* s, size_t sl)
{
    size_t k = 0;
    while (k < pl && !is_lower(p[k])) {
        ++k;
    }
    size_t d = 0;
    while (k + d < pl && !is_digit(p[k + d])) {
        ++d;
    }
    if (compare_nocase(p, pl, s, sl)) {
        return 1;
    }
    if (sl < k || !equal_nocase(p, s, k)) {
        return 0;
    }
    if (sl == k && pl == k + d) {
        return 1;
    }
    return k < sl && compare_nocase(p + k + d, pl - k - d, s + k, sl - k);
}

// The whole-pattern match over a header already cut at a zero byte.
int match_pattern(const char* P, const char* H, size_t hlen)
{
    if (P[0] == '\0') {
        return hlen == 0;
    }
    // pi and hi are the positions in pattern and header. left counts optional parts entered, right
    // counts those skipped; both steer how the header node is measured after a skip.
    size_t pi = 0;
    size_t hi = 0;
    int left = 0;
    int right = 0;
    if (P[0] == '[') {
        pi = 1;
        left = 1;
    }
    if (P[pi] == ':') {
        ++pi;
    }
    // A leading ':' in the header is optional, except in front of '*', where it stays and has to
    // match the pattern.
    if (hlen > 1 && H[0] == ':' && H[1] != '*') {
        hi = 1;
    }

    size_t previous_hl = 0;
    for (;;) {
        size_t pl = 0;
        while (P[pi + pl] != '\0' && !is_pattern_separator(P[pi + pl])) {
            ++pl;
        }
        size_t hl = 0;
        // After a skip the header has not moved, so the length measured in the last round is used
        // again. With "[:SOURce]:VOLTage" and "VOLT", "SOURce" fails against the 4 characters, the
        // pattern moves on to "VOLTage", and the same 4 characters match there.
        if (left >= 1 && right >= 1) {
            --left;
            --right;
            hl = previous_hl < hlen - hi ? previous_hl : hlen - hi;
        } else {
            while (hi + hl < hlen && H[hi + hl] != ':' && H[hi + hl] != '?') {
                ++hl;
            }
        }
        previous_hl = hl;

        if (!match_node(P + pi, pl, H + hi, hl)) {
            // An optional node that is absent: skip it, the header stays.
            size_t q = pi + pl;
            if (P[q] == ']' && P[q + 1] == ':') {
                pi = q + 2;
            } else if (P[q] == ']' && P[q + 1] == '[' && P[q + 2] == ':') {
                pi = q + 3;
            } else {
                return 0;
            }
            ++right;
            continue;
        }

        pi += pl;
        hi += hl;
        // With the pattern used up the header must be too: "VOLTage" does not match "VOLT:DC".
        // After a '?' in both, one more round compares two empty nodes and ends here.
        if (P[pi] == '\0') {
            return hi >= hlen;
        }
        if (hi >= hlen) {
            return P[std::strlen(P) - 1] == ']';
        }
        char pc = P[pi];
        char hc = H[hi];
        if ((pc == ':' && hc == ':') || (pc == '?' && hc == '?')) {
            ++pi;
            ++hi;
        } else if (pc == '[' && P[pi + 1] == ':' && hc == ':') {
            // Enters an optional part that the header does spell out, as "OUTP:STAT" does for
            // "OUTPut[:STATe]".
            pi += 2;
            ++hi;
            ++left;
        } else if (pc == ']' && P[pi + 1] == ':' && hc == ':') {
            pi += 2;
            ++hi;
        } else if (pc == ']' && P[pi + 1] == '[' && P[pi + 2] == ':' && hc == ':') {
            pi += 3;
            ++hi;
            ++left;
        } else {
            return (pc == '[' || pc == ']') && P[std::strlen(P) - 1] == '?' && hc == '?';
        }
    }
}

const scpi_command_t* find_entry(const scpi_context_t* ctx, const char* header, size_t header_len)
{
    // No pattern's long form comes near this length: a longer header is
    // undefined without matching it against every pattern.
    constexpr size_t kLongestHeader = 512;
    if (header_len > kLongestHeader) {
        return nullptr;
    }
    // Cuts the header at a zero byte, which match_pattern expects of its caller.
    header_len = strnlen(header, header_len);
    // The first matching entry wins, so table order matters where patterns overlap. The table must
    // end with a null pattern.
    for (const scpi_command_t* e = ctx->cmdlist; e != nullptr && e->pattern != nullptr; ++e) {
        if (match_pattern(e->pattern, header, header_len)) {
            return e;
        }
    }
    return nullptr;
}

}  // namespace

int scpi_compare_nocase(const char* a, size_t a_len, const char* b, size_t b_len)
{
    return compare_nocase(a, a_len, b, b_len) ? 1 : 0;
}

size_t scpi_skip_whitespace(const char* text, size_t len)
{
    size_t i = 0;
    while (i < len && is_space(text[i])) {
        ++i;
    }
    return i;
}

const char* scpi_strnpbrk(const char* text, size_t len, const char* set)
{
    // The zero byte is tested first because strchr also finds the terminator of set and would
    // report a match there.
    for (size_t i = 0; i < len && text[i] != '\0'; ++i) {
        if (std::strchr(set, text[i]) != nullptr) {
            return text + i;
        }
    }
    return nullptr;
}

// Total size of a block from its prefix, whether or not that many bytes follow. The digit after
// '#' says how many digits hold the count: "#15hello" has one digit, a count of 5, and a total of
// 2 + 1 + 5 = 8. 0 means no block, which covers "#0" and numbers such as "#H1F".
size_t scpi_block_declared(const char* text, size_t len)
{
    if (len < 2 || text[0] != '#' || text[1] < '1' || text[1] > '9') {
        return 0;
    }
    size_t digits = static_cast<size_t>(text[1] - '0');
    if (len < 2 + digits) {
        return 0;
    }
    uint64_t count = 0;  // at most nine digits: no overflow
    for (size_t i = 0; i < digits; ++i) {
        char c = text[2 + i];
        if (c < '0' || c > '9') {
            return 0;
        }
        count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    uint64_t total = 2 + digits + count;
    // A declared length past any text that could follow saturates.
    return total > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(total);
}

// Limited to len, so a caller can add the result to an offset without passing the end of the text.
size_t scpi_block_length(const char* text, size_t len)
{
    size_t total = scpi_block_declared(text, len);
    return total > len ? len : total;
}

size_t scpi_command_end(const char* text, size_t from, size_t len)
{
    return scpi_command_end(text, from, len, nullptr);
}

// Returns the index of the character that ends the command, or len. Quoted texts and blocks are
// jumped over, so a ';' or line end inside them is data: in "DATA #13a;b,2;X" scanned from 4, the
// 6-byte block is skipped and the result is 13. short_block is set to true but not reset, so the
// caller must start it at false.
size_t scpi_command_end(const char* text, size_t from, size_t len, bool* short_block)
{
    bool token_start = true;
    size_t i = from;
    while (i < len) {
        char c = text[i];
        if (ends_command(c)) {
            return i;
        }
        if (c == '"') {
            const void* close = std::memchr(text + i + 1, '"', len - i - 1);
            // Without a closing quote, the rest of the message belongs to this command.
            if (close == nullptr) {
                return len;
            }
            i = static_cast<size_t>(static_cast<const char*>(close) - text) + 1;
            token_start = false;
            continue;
        }
        // A '#' opens a block only where a parameter starts; in the middle of a token it is plain
        // text.
        if (c == '#' && token_start) {
            size_t block = scpi_block_declared(text + i, len - i);
            if (block > 0 && block <= len - i) {
                i += block;
                token_start = false;
                continue;
            }
            if (block > 0 && short_block != nullptr) {
                // Declared longer than what follows: the block's bytes are not
                // there, so the command ends where its text says it does.
                *short_block = true;
            }
        }
        if (c == ',') {
            token_start = true;
        } else if (!is_space(c)) {
            // Blanks leave token_start as it was, so a '#' after "DATA " or after ", " still
            // counts as the start of a parameter.
            token_start = false;
        }
        ++i;
    }
    return len;
}

int scpi_match_node(const char* pattern, size_t pattern_len, const char* header, size_t header_len)
{
    return match_node(pattern, pattern_len, header, header_len);
}

int scpi_match_pattern(const char* pattern, const char* header, size_t header_len)
{
    if (pattern == nullptr || header == nullptr) {
        return 0;
    }
    return match_pattern(pattern, header, strnlen(header, header_len));
}

// Completes a header with the path of the one before: "SOUR:VOLT" followed by "CURR" gives
// "SOUR:CURR". On 1, header points into scratch, which must then outlive it; header must not point
// into scratch on entry, because scratch is overwritten first. On 0 header is left alone, as for
// common commands, a leading ':' or a previous header without a ':'.
int scpi_compose_compound(const char* previous, size_t previous_len, const char*& header,
                          size_t& header_len, std::string& scratch)
{
    if (previous == nullptr || previous_len == 0 || previous[0] == '*' || header_len == 0 ||
        header[0] == '*' || header[0] == ':') {
        return 0;
    }
    size_t prefix = previous_len;
    while (prefix > 0 && previous[prefix - 1] != ':') {
        --prefix;
    }
    if (prefix == 0) {
        return 0;
    }
    scratch.assign(previous, prefix);
    scratch.append(header, header_len);
    header = scratch.data();
    header_len = scratch.size();
    return 1;
}

// Looks up one header and prepares the context for scpi_process_command. cmd_len counts from the
// start of the header, so the parameters are what lies between header_len and cmd_len. When
// nothing matches, the context keeps its earlier command and window.
int scpi_find_command(scpi_context_t* ctx, const char* header, size_t cmd_len, size_t header_len)
{
    if (ctx == nullptr || header == nullptr) {
        return 0;
    }
    const scpi_command_t* entry = find_entry(ctx, header, header_len);
    if (entry == nullptr) {
        return 0;
    }
    ctx->current = entry;
    ctx->param_ptr = header + header_len;
    ctx->param_len = cmd_len > header_len ? cmd_len - header_len : 0;
    return 1;
}

int scpi_process_command(scpi_context_t* ctx)
{
    if (ctx == nullptr || ctx->current == nullptr) {
        return 0;
    }
    // Cleared for each command: the counters decide where the parameter readers require a comma
    // and the answer writers add one, and cmd_error decides below whether an error is still to be
    // queued.
    ctx->cmd_error = 0;
    ctx->output_count = 0;
    ctx->input_count = 0;
    const scpi_command_t* entry = ctx->current;
    if (scpi_remote_callback_t remote_state = ui_hooks().remote_state) {
        remote_state(entry->flag);
    }
    if (entry->handler != nullptr) {
        int16_t result = static_cast<int16_t>(entry->handler(ctx));
        // A handler reports success with 1. Another value is queued as the error code, unless
        // cmd_error shows that this command already has one.
        if (result != 1 && ctx->cmd_error == 0) {
            scpi_error_push(ctx, result);
        }
        scpi_current_command_text.clear();
    }
    if (ctx->param_ptr == nullptr) {
        ctx->param_len = 0;
    }
    size_t blanks = scpi_skip_whitespace(ctx->param_ptr, ctx->param_len);
    ctx->param_ptr += blanks;
    ctx->param_len -= blanks;
    // Text still unread means too many parameters, so a handler has to consume all it accepts.
    // After an earlier error the check is left out, because a handler that stopped early naturally
    // leaves text behind.
    if (ctx->param_len > 0 && ctx->cmd_error == 0) {
        scpi_error_push(ctx, -108);
    }
    // Says that the command was run, not that it succeeded.
    return 1;
}

// Returns -1 for a null context, otherwise 1 or 0 for the last command alone: a message that ends
// with an unknown command gives 0 even if those before it ran.
int scpi_parse(scpi_context_t* ctx, const char* text, size_t len)
{
    if (ctx == nullptr) {
        return -1;
    }
    if (text == nullptr) {
        len = 0;
    }
    // Prefix of the previous matched header up to its last ':' (empty when
    // there is none, or when that header was a common command).
    std::string previous;
    bool have_previous = false;
    std::string composed;
    int result = 0;
    size_t pos = 0;
    while (pos < len) {
        result = 0;
        size_t h = 0;
        while (pos + h < len && !ends_header(text[pos + h])) {
            ++h;
        }
        size_t end;
        if (h > 0) {
            // Includes the character that ended the header, such as '?' never being one but ';' or
            // a blank, provided the message has one.
            size_t quoted = h + 1 < len - pos ? h + 1 : len - pos;
            // An error entry quotes a bounded prefix of the command, marked as cut.
            constexpr size_t kQuoteMax = 64;
            if (quoted > kQuoteMax) {
                scpi_current_command_text.append(text + pos, kQuoteMax);
                scpi_current_command_text.append("...");
            } else {
                scpi_current_command_text.append(text + pos, quoted);
            }
            const char* header = text + pos;
            size_t header_len = h;
            if (have_previous) {
                scpi_compose_compound(previous.data(), previous.size(), header, header_len, composed);
            }
            bool short_block = false;
            // Measured in the original text, since header may now point into composed. It is done
            // before the lookup, so an unknown command is skipped together with its parameters,
            // quoted or block data included.
            end = scpi_command_end(text, pos + h, len, &short_block);
            const scpi_command_t* entry = find_entry(ctx, header, header_len);
            if (entry != nullptr && short_block) {
                // A block shorter than its declared length fails its command
                // only; the next command of the message still runs.
                scpi_error_push(ctx, -161);
            } else if (entry != nullptr) {
                ctx->current = entry;
                ctx->param_ptr = text + pos + h;
                ctx->param_len = end - (pos + h);
                // Keep what composition needs before the handler runs.
                have_previous = true;
                if (header[0] == '*') {
                    // An empty prefix makes the next header stand on its own after a common
                    // command.
                    previous.clear();
                } else {
                    // Taken from the completed header, so the path carries along: in "SOUR:VOLT
                    // 1;CURR 2;POW 3" it is still "SOUR:" when "POW" is read.
                    size_t prefix = header_len;
                    while (prefix > 0 && header[prefix - 1] != ':') {
                        --prefix;
                    }
                    previous.assign(header, prefix);
                }
                scpi_process_command(ctx);
                result = 1;
            } else {
                scpi_error_push(ctx, -113);
            }
        } else {
            // An empty command, as between the two ';' of "A;;B", is passed over without an error.
            end = scpi_command_end(text, pos, len);
        }
        pos = end < len ? end + 1 : len;
        // Also swallows the rest of a line end: in "A\r\n" the command ends at CR and LF is
        // skipped here, so no empty round follows to reset result to 0.
        while (pos < len && is_space(text[pos])) {
            ++pos;
        }
    }
    return result;
}

int scpi_input(scpi_context_t* ctx, std::string& message)
{
    if (ctx == nullptr) {
        return 0;
    }
    ctx->buffer_length = 0;
    ctx->buffer_position = 0;
    // Ends the last command with a line end; a size of 1 afterwards therefore means that the
    // message was empty.
    message.push_back('\n');
    if (message.size() == 1) {
        scpi_parse(ctx, message.data(), 0);
        return 0;
    }
    std::string local;
    std::string* buffer = ctx->buffer != nullptr ? ctx->buffer : &local;
    // Swapping hands over the text without copying it; the local string takes the place of a
    // context buffer that is not set.
    buffer->swap(message);
    message.clear();
    int result = scpi_parse(ctx, buffer->data(), buffer->size());
    // The message's memory goes back to the caller, so the context never
    // keeps a second copy of a large message beside its sender's.
    buffer->clear();
    buffer->swap(message);
    return result;
}
