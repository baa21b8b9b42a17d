#include "remote/scpi_block_registry.h"

#include <algorithm>
#include <cstring>

#include "core/err_lib_error.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"

namespace {

// A name is looked for within this many leading characters; one more than
// the longest name, so that a name of the longest length still ends there.
constexpr size_t kNameWindow = SCPI_BIN_NAME_MAX + 1;

inline bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool is_printable(char c)
{
    return c >= 0x20 && c <= 0x7e;
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the name at the start of input and the bytes it takes with
// its ending character; false when no name of a registrable length is there.
bool name_extent(const std::string& input, size_t* name_len, size_t* cut)
{
    size_t window = std::min(input.size(), kNameWindow);
    for (size_t i = 0; i < window; ++i) {
        if (input[i] == ' ' || input[i] == '\r') {
            *name_len = i;
            *cut = i + 1;
            return i > 0;
        }
    }
    // Neither ends the name: the whole text is the name.
    *name_len = input.size();
    *cut = input.size();
    return !input.empty() && input.size() <= SCPI_BIN_NAME_MAX;
}

// Checks the header of a block starting at data[at] == '#'. 1 and the view;
// 0 when this is no definite-length header; else the refusal.
int check_header(const char* data, size_t len, size_t at, size_t limit, scpi_block_view_t* view)
{
    if (at + 1 >= len) {
        return SCPI_BIN_INVALID_BLOCK;  // a lone '#' at the end
    }
    char d = data[at + 1];
    if (d == '0' || !is_digit(d)) {
        return 0;  // indefinite form, or "#H", "#Q", "#B" numbers
    }
    size_t digits = static_cast<size_t>(d - '0');
    size_t first = at + 2 + digits;
    if (first > len) {
        return SCPI_BIN_INVALID_BLOCK;
    }
    size_t declared = 0;  // at most nine digits: no overflow
    for (size_t i = at + 2; i < first; ++i) {
        if (!is_digit(data[i])) {
            return SCPI_BIN_INVALID_BLOCK;
        }
        declared = declared * 10 + static_cast<size_t>(data[i] - '0');
    }
    if (declared > limit) {
        return SCPI_BIN_TOO_MUCH_DATA;
    }
    if (declared > len - first) {
        return SCPI_BIN_INVALID_BLOCK;
    }
    view->header = at;
    view->data = first;
    view->length = declared;
    return 1;
}

}  // namespace

int scpi_bin_find_block(const char* data, size_t len, size_t limit, scpi_block_view_t* view)
{
    if (data == nullptr || view == nullptr) {
        return 0;
    }
    size_t i = 0;
    bool item_start = true;
    while (i < len) {
        char c = data[i];
        if (item_start && is_blank(c)) {
            ++i;
            continue;
        }
        if (item_start && c == '#') {
            int r = check_header(data, len, i, limit, view);
            if (r != 0) {
                return r;
            }
        }
        if (c == ',') {
            item_start = true;
            ++i;
            continue;
        }
        if (c == '"') {
            // A quoted text is one item whatever it holds.
            const char* close = static_cast<const char*>(
                std::memchr(data + i + 1, '"', len - i - 1));
            if (close == nullptr) {
                return 0;
            }
            i = static_cast<size_t>(close - data) + 1;
            item_start = false;
            continue;
        }
        if (!is_printable(c)) {
            return 0;  // raw data: no block in this text
        }
        item_start = false;
        ++i;
    }
    return 0;
}

scpi_bin_file_parser_t& scpi_bin_file_parser_t::get_instance()
{
    static scpi_bin_file_parser_t instance;
    return instance;
}

int scpi_bin_file_parser_t::register_cmd(const std::string& name, scpi_bin_callback_t handler,
                                         int flag)
{
    return store(name, entry_t{handler, flag});
}

int scpi_bin_file_parser_t::register_cmd_in_place(const std::string& name,
                                                  scpi_bin_in_place_callback_t handler, int flag)
{
    return store(name, entry_t{nullptr, flag, handler});
}

int scpi_bin_file_parser_t::store(const std::string& name, entry_t entry)
{
    if (name.size() > SCPI_BIN_NAME_MAX) {
        std::string who = "scpi_bin_file_parser_t::register_cmd";
        err_lib_invalid_parameter_int(who, SCPI_BIN_NAME_TOO_LONG);
        return SCPI_BIN_NAME_TOO_LONG;
    }
    std::lock_guard<std::mutex> guard(scpi_mutex);
    commands_[name] = entry;
    return 1;
}

bool scpi_bin_file_parser_t::is_registered(const std::string& name)
{
    std::lock_guard<std::mutex> guard(scpi_mutex);
    return commands_.find(name) != commands_.end();
}

std::string scpi_bin_file_parser_t::get_cmd_name(const std::string& input)
{
    size_t window = std::min(input.size(), kNameWindow);
    for (size_t i = 0; i < window; ++i) {
        if (input[i] == ' ' || input[i] == '\r') {
            return input.substr(0, i);
        }
    }
    return input;
}

int scpi_bin_file_parser_t::dispatch(std::string* input, scpi_context_t* ctx)
{
    if (input == nullptr) {
        return SCPI_BIN_NOT_REGISTERED;
    }
    size_t name_len = 0;
    size_t cut = 0;
    if (!name_extent(*input, &name_len, &cut)) {
        return SCPI_BIN_NOT_REGISTERED;
    }
    entry_t entry;
    {
        std::lock_guard<std::mutex> guard(scpi_mutex);
        auto it = commands_.find(std::string(input->data(), name_len));
        if (it == commands_.end()) {
            return SCPI_BIN_NOT_REGISTERED;
        }
        entry = it->second;
    }

    scpi_block_view_t view;
    int block = scpi_bin_find_block(input->data() + cut, input->size() - cut, SCPI_BIN_MAX_BLOCK,
                                    &view);
    if (block < 0) {
        if (ctx != nullptr) {
            scpi_current_command_text.assign(input->data(), cut);
            scpi_error_push(ctx, block);
            scpi_current_command_text.clear();
        }
        return block;
    }

    if (scpi_remote_callback_t remote_state = ui_hooks().remote_state) {
        remote_state(entry.flag);
    }
    if (entry.in_place != nullptr) {
        entry.in_place(input, cut);
        return 1;
    }
    input->erase(0, cut);
    if (entry.handler != nullptr) {
        entry.handler(input);
    }
    return 1;
}
