// The key readers and registration helpers shared by the instrument's
// command handlers: a command's parameter list is a comma-separated run of
// key and value tokens, or of single words.
#pragma once

#include <string>
#include <vector>

struct scpi_context_t;

namespace scpi_keys {

// The comma-separated words of a parameter list, in order; none for "".
std::vector<std::string> split_list(const std::string& list);

// The parameter list of the running command, upper-cased, blanks removed,
// marked consumed.
std::string read_list(scpi_context_t* ctx);
// The value token after the first token equal to key: 1 and value; 0 when
// the key is the last token (no value); -1 when the key is missing.
int find_value(const std::string& list, const char* key, std::string& value);
// Queues -224 for every key position (tokens 0, 2, 4 ...) whose word is not
// in the null-ended list of known words.
void check_key_words(scpi_context_t* ctx, const std::string& list, const char* const* known);
// A number with an optional suffix; the suffix must be of unit (a
// scpi_unit_t) when given. 1 and the value; 0 when the key is missing or
// has no value; -131 queued and 0 for a suffix unknown or of another unit,
// -224 for a value that is no number or empty, -222 for an infinite one.
int read_number(scpi_context_t* ctx, const std::string& list, const char* key, int unit, double& value);
// The same, but an empty value reads 0: the rule of the basic-wave and
// harmonic keys, OUTP's LOAD and SRATE's VALUE.
int read_number_or_zero(scpi_context_t* ctx, const std::string& list, const char* key, int unit, double& value);
// The integer part of a number read (2.5 gives 2); one beyond the int range
// gives the range's end (NaN gives 0).
int int_part(double value);
// ON or OFF after key: 1 and on (1 or 0); 0 when the key is missing or has
// no value; -224 queued and 0 for another word.
int read_switch(scpi_context_t* ctx, const std::string& list, const char* key, int& on);

// The parameter text to the command's own ';' as sent, marked consumed.
std::string read_text_as_sent(scpi_context_t* ctx);
// The channel-mode commands (MDWV, BTWV, ...): the same upper-cased, with
// its blanks kept.
std::string read_text(scpi_context_t* ctx);

// The channel-mode commands (MDWV, SWWV, BTWV, COUP, MODE) read their text
// (read_text: blanks kept) left to right: an optional leading word, then
// keys. A flag word takes no value, every other key the next token. A word
// in a key's place that is no known key queues -224 once and its value is
// skipped. A blank after a comma belongs to the key token, so " FRQ" is no
// key; value tokens, the first field and the last token lose their blanks.
struct mode_words_t {
    const char* const* flags;  // null-ended; keys without a value (CARR, MTRIG)
    const char* const* keys;   // null-ended; the keys that take a value
    bool (*leading)(const std::string& word);  // a first field of its own (a type word); null: none
};

struct mode_pair_t {
    std::string key;
    std::string value;  // blanks removed
    bool has_value;     // false for a key that is the last token
    size_t position;    // token index of the key

    // "KEY,VALUE" ("KEY" without a value), as read_number and find_value read it.
    std::string text() const { return has_value ? key + "," + value : key; }
};

struct mode_flag_t {
    std::string word;
    size_t position;
};

struct mode_tokens_t {
    std::string leading;  // the leading word; empty when there is none
    std::vector<mode_pair_t> pairs;
    std::vector<mode_flag_t> flags;
    size_t unknown = 0;  // the -224s queued for unknown key words

    static constexpr size_t npos = static_cast<size_t>(-1);

    // The first pair of the key whose key stands before the token index limit.
    const mode_pair_t* find(const char* key, size_t limit = npos) const;
    // The token index of the flag's first occurrence, or npos.
    size_t flag(const char* word) const;
    bool has(const char* word) const { return flag(word) != npos; }
    // The pairs whose key stands after the token index, as "KEY,VALUE,...".
    std::string list_after(size_t position) const;
};

// Reads the text; queues -224 on ctx for each unknown key word (none when
// ctx is null: only counted).
mode_tokens_t read_mode_tokens(scpi_context_t* ctx, const std::string& text, const mode_words_t& words);

// A value word of an enumerated key and its id.
struct word_t {
    const char* word;
    int id;
};
// The id of the word, or -1.
template <size_t N>
int id_of(const word_t (&table)[N], const std::string& word)
{
    for (const word_t& w : table) {
        if (word == w.word) {
            return w.id;
        }
    }
    return -1;
}
// The word of the id, or null.
template <size_t N>
const char* word_of(const word_t (&table)[N], int id)
{
    for (const word_t& w : table) {
        if (w.id == id) {
            return w.word;
        }
    }
    return nullptr;
}

// Single-word parameter lists (SYNC, BUZZ, LAGG ...), split by split_list.
// "ON" and "OFF", null-ended.
extern const char* const on_off_words[];
// True when one of the tokens equals word.
bool has_word(const std::vector<std::string>& tokens, const char* word);
// Queues -224 for every token that is not one of the null-ended words;
// true when all are known.
bool check_words(scpi_context_t* ctx, const std::vector<std::string>& tokens, const char* const* words);
// The value word after key, when it is one of the null-ended values: its
// index; -1 when the key is missing; -2 (and -224 queued) for another word
// or no value.
int read_choice(scpi_context_t* ctx, const std::string& list, const char* key, const char* const* values);

// Registers the pattern that make (a scpi_lib_make_* function) builds from
// name, with its short form.
void register_named(int (*make)(const char*, std::string&), const char* name, int (*handler)(scpi_context_t*));
// Registers "C1:<name>", "C2:<name>" and their queries with their short forms.
void register_channel_command(const char* name, int (*ch1)(scpi_context_t*), int (*ch2)(scpi_context_t*),
                              int (*ch1_query)(scpi_context_t*), int (*ch2_query)(scpi_context_t*));

}  // namespace scpi_keys
