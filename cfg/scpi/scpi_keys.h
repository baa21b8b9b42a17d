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
// -224 for a value that is no number, -222 for an infinite one; an empty
// value reads 0.
int read_number(scpi_context_t* ctx, const std::string& list, const char* key, int unit, double& value);
// ON or OFF after key: 1 and on (1 or 0); 0 when the key is missing or has
// no value; -224 queued and 0 for another word.
int read_switch(scpi_context_t* ctx, const std::string& list, const char* key, int& on);

// The parameter text to the command's own ';' as sent, marked consumed.
std::string read_text_as_sent(scpi_context_t* ctx);
// The channel-mode commands (MDWV, BTWV, ...): the same upper-cased, with
// its blanks kept.
std::string read_text(scpi_context_t* ctx);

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
