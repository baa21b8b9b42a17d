// The key readers and registration helpers shared by the command handlers.
#include "cfg/scpi/scpi_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "remote/scpi_errors.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"
#include "remote/scpi_units.h"

namespace {


}  // namespace

// Empty fields stay as empty tokens, so keys and values keep their places: "FDEV,,AMP,1" gives
// four tokens, and "AMP," gives two, the second empty.
std::vector<std::string> scpi_keys::split_list(const std::string& list)
{
    std::vector<std::string> tokens;
    if (list.empty()) {
        return tokens;
    }
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        tokens.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return tokens;
}

namespace scpi_keys {

std::string read_list(scpi_context_t* ctx)
{
    std::string list;
    scpi_param_parser_t().read_all_params(ctx, list);
    return list;
}

int find_value(const std::string& list, const char* key, std::string& value)
{
    std::vector<std::string> tokens = scpi_keys::split_list(list);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == key) {
            if (i + 1 >= tokens.size()) {
                return 0;
            }
            value = tokens[i + 1];
            return 1;
        }
    }
    return -1;
}

void check_key_words(scpi_context_t* ctx, const std::string& list, const char* const* known)
{
    std::vector<std::string> tokens = scpi_keys::split_list(list);
    for (size_t i = 0; i < tokens.size(); i += 2) {
        bool found = false;
        for (const char* const* k = known; *k != nullptr && !found; ++k) {
            found = tokens[i] == *k;
        }
        if (!found) {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        }
    }
}

int int_part(double value)
{
    // NaN is taken out first because min and max cannot order it. The clamp then comes before the
    // cast, since converting a double outside the int range is undefined; 3e9 gives 2147483647
    // with a 32-bit int.
    if (std::isnan(value)) {
        return 0;
    }
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::max(-limit, std::min(limit, std::trunc(value))));
}

int read_number_or_zero(scpi_context_t* ctx, const std::string& list, const char* key, int unit, double& value)
{
    std::string token;
    // Only a key followed by an empty field is settled here: "AMP," reads 0 and returns 1. "AMP"
    // alone, or a missing key, goes on to read_number, which returns 0 and leaves value as it was.
    if (find_value(list, key, token) == 1 && token.empty()) {
        value = 0;
        return 1;
    }
    return read_number(ctx, list, key, unit, value);
}

int read_number(scpi_context_t* ctx, const std::string& list, const char* key, int unit, double& value)
{
    std::string token;
    if (find_value(list, key, token) != 1) {
        return 0;
    }
    if (token.empty()) {
        // An empty value ("FDEV,,AMP,1") is no number: nothing changes.
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 0;
    }
    double number = 0;
    int code = SCPI_UNIT_NONE;
    int r = scpi_read_checked_number(scpi_units_def, token.data(), token.size(), &number, &code);
    if (r != SCPI_READ_OK) {
        scpi_error_push(ctx, r);
        return 0;
    }
    if (code != SCPI_UNIT_NONE && code != unit) {
        scpi_error_push(ctx, SCPI_ERR_INVALID_SUFFIX);
        return 0;
    }
    // Stored only after all checks, so a refused number leaves the caller's value unchanged.
    value = number;
    return 1;
}

int read_switch(scpi_context_t* ctx, const std::string& list, const char* key, int& on)
{
    std::string word;
    if (find_value(list, key, word) != 1) {
        return 0;
    }
    // The compare is exact, so the list has to be upper-cased already, as read_list delivers it.
    // An empty field after the key is an error here, whereas a key at the very end returns 0
    // silently.
    if (word != "ON" && word != "OFF") {
        scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
        return 0;
    }
    on = word == "ON" ? 1 : 0;
    return 1;
}

std::string read_text_as_sent(scpi_context_t* ctx)
{
    std::string text;
    // A null parameter pointer reads as an empty text. Moving the pointer past the text and
    // clearing the length consumes it, so a second read returns an empty text.
    if (ctx->param_ptr != nullptr) {
        text.assign(ctx->param_ptr, ctx->param_len);
        ctx->param_ptr += ctx->param_len;
    }
    ctx->param_len = 0;
    return text;
}

std::string read_text(scpi_context_t* ctx)
{
    std::string text = read_text_as_sent(ctx);
    scpi_string_to_upper(text);
    return text;
}

namespace {

bool in_words(const char* const* words, const std::string& word)
{
    // A null table counts as an empty one, so a mode_words_t may leave flags or keys null.
    for (const char* const* w = words; w != nullptr && *w != nullptr; ++w) {
        if (word == *w) {
            return true;
        }
    }
    return false;
}

std::string without_blanks(std::string text)
{
    scpi_param_parser_t().strip_blanks(text);
    return text;
}

}  // namespace

const mode_pair_t* mode_tokens_t::find(const char* key, size_t limit) const
{
    for (const mode_pair_t& p : pairs) {
        // The limit itself is excluded. Passing on the result of flag also works for an absent
        // flag: it is npos, and then all pairs qualify.
        if (p.position < limit && p.key == key) {
            return &p;
        }
    }
    return nullptr;
}

size_t mode_tokens_t::flag(const char* word) const
{
    for (const mode_flag_t& f : flags) {
        if (f.word == word) {
            return f.position;
        }
    }
    return npos;
}

std::string mode_tokens_t::list_after(size_t position) const
{
    std::string list;
    for (const mode_pair_t& p : pairs) {
        // For npos, which flag returns when the word is absent, the list stays empty. With pairs
        // at 0 and 3 and a flag at 2, position 2 gives just the pair from 3.
        if (position != npos && p.position > position) {
            list += list.empty() ? p.text() : "," + p.text();
        }
    }
    return list;
}

// Positions index the split text, leading word included, so flags and pairs can be compared by
// place. With CARR a flag and FRQ a key, "CARR,FRQ,100" gives the flag at 0 and the pair FRQ,100
// at 1.
mode_tokens_t read_mode_tokens(scpi_context_t* ctx, const std::string& text, const mode_words_t& words)
{
    mode_tokens_t read;
    std::vector<std::string> tokens = split_list(text);
    if (!tokens.empty()) {
        // The first field and the last token lose their blanks, CR and LF.
        tokens.front() = without_blanks(tokens.front());
        tokens.back() = without_blanks(tokens.back());
    }
    if (tokens.size() == 1 && tokens.front().empty()) {
        tokens.clear();  // a text of blanks only is no parameter
    }
    size_t i = 0;
    if (!tokens.empty() && words.leading != nullptr && words.leading(tokens.front())) {
        read.leading = tokens.front();
        i = 1;
    }
    while (i < tokens.size()) {
        // The reference stays valid because the loop rewrites tokens but does not resize the
        // vector.
        const std::string& key = tokens[i];
        if (in_words(words.flags, key)) {
            read.flags.push_back(mode_flag_t{key, i});
            ++i;
            continue;
        }
        const bool has_value = i + 1 < tokens.size();
        if (has_value) {
            tokens[i + 1] = without_blanks(tokens[i + 1]);
        }
        if (in_words(words.keys, key)) {
            read.pairs.push_back(mode_pair_t{key, has_value ? tokens[i + 1] : std::string(), has_value, i});
        } else {
            ++read.unknown;
            if (ctx != nullptr) {
                scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
            }
        }
        // An unknown word takes its value along, so the next key is still found: with FRQ known,
        // "XYZ,1,FRQ,5" counts one unknown word and yields a pair at 2.
        i += 2;
    }
    return read;
}

const char* const on_off_words[] = {"ON", "OFF", nullptr};

bool has_word(const std::vector<std::string>& tokens, const char* word)
{
    for (const std::string& t : tokens) {
        if (t == word) {
            return true;
        }
    }
    return false;
}

bool check_words(scpi_context_t* ctx, const std::vector<std::string>& tokens, const char* const* words)
{
    bool known = true;
    // An empty token list passes as known. An unknown word does not end the loop, so each one
    // queues its own error.
    for (const std::string& t : tokens) {
        bool found = false;
        for (const char* const* w = words; *w != nullptr; ++w) {
            if (t == *w) {
                found = true;
                break;
            }
        }
        if (!found) {
            scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
            known = false;
        }
    }
    return known;
}

int read_choice(scpi_context_t* ctx, const std::string& list, const char* key, const char* const* values)
{
    std::string value;
    int found = find_value(list, key, value);
    if (found < 0) {
        return -1;
    }
    for (int i = 0; values[i] != nullptr; ++i) {
        // A key without a value has found at 0, so it matches nothing and ends in the same error
        // as an unknown word.
        if (found == 1 && value == values[i]) {
            return i;
        }
    }
    scpi_error_push(ctx, SCPI_ERR_ILLEGAL_VALUE);
    return -2;
}

void register_named(int (*make)(const char*, std::string&), const char* name, int (*handler)(scpi_context_t*))
{
    std::string pattern;
    make(name, pattern);
    scpi_lib_register_scpi_command(pattern.c_str(), handler);
}

void register_channel_command(const char* name, int (*ch1)(scpi_context_t*), int (*ch2)(scpi_context_t*),
                              int (*ch1_query)(scpi_context_t*), int (*ch2_query)(scpi_context_t*))
{
    std::string pattern;
    // Each form stands alone: a maker that does not return 1 leaves out only its own handler, and
    // the others are still registered.
    if (scpi_lib_make_c1_name(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), ch1);
    }
    if (scpi_lib_make_c2_name(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), ch2);
    }
    if (scpi_lib_make_c1_query(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), ch1_query);
    }
    if (scpi_lib_make_c2_query(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), ch2_query);
    }
}

}  // namespace scpi_keys
