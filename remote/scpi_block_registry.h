// Registry of binary-block commands: commands whose data (uploads, wave
// data) the text parser must not see, because it may hold ';', CR, LF or
// zero bytes. The SCPI task offers every synchronously received text to the
// registry before the parser. Texts are length-counted bytes throughout.
//
// A registered command's data may carry an IEEE 488.2 definite-length block
// ("#", one digit n, n digits of length, then the bytes), either at the start
// of the data or as a later item of a leading comma-separated text
// ("WVNM,a,WAVEDATA,#3..."). A block whose header is malformed, whose declared
// length is larger than the bytes given, or larger than the registry's limit,
// is refused with an error in the queue and the handler is not called.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "remote/scpi_main.h"

struct scpi_context_t;

enum {
    SCPI_BIN_NAME_MAX = 30,                     // longest name accepted
    SCPI_BIN_MAX_BLOCK = 64 * 1024 * 1024,      // largest declared block
    SCPI_BIN_NOT_REGISTERED = -13,
    SCPI_BIN_NAME_TOO_LONG = -12,
    SCPI_BIN_INVALID_BLOCK = -161,              // SCPI "Invalid block data"
    SCPI_BIN_TOO_MUCH_DATA = -223,              // SCPI "Too much data"
};

// Where a definite-length block lies in a text.
struct scpi_block_view_t {
    size_t header;   // offset of the '#'
    size_t data;     // offset of the first data byte
    size_t length;   // declared length
};

// Looks for a definite-length block in len bytes of data: at their start
// (after blanks) or at the start of an item of the leading printable,
// comma-separated text; the scan ends at the first byte that is not
// printable (raw data). "#0" (the indefinite form) and "#" followed by a
// letter (a non-decimal number) are no block headers. 1 and the view when a
// valid block is there; 0 when there is no block header; SCPI_BIN_INVALID_BLOCK
// for a malformed header or a declared length larger than the bytes that
// follow it; SCPI_BIN_TOO_MUCH_DATA for a declared length above limit.
int scpi_bin_find_block(const char* data, size_t len, size_t limit, scpi_block_view_t* view);

class scpi_bin_file_parser_t {
public:
    static scpi_bin_file_parser_t& get_instance();

    // 1 when stored, SCPI_BIN_NAME_TOO_LONG (reported) for a name of 31
    // characters or more. A name registered again replaces the entry.
    int register_cmd(const std::string& name, scpi_bin_callback_t handler, int flag);
    // The same for a handler that takes the message whole and where its
    // data start, so large data are not moved.
    int register_cmd_in_place(const std::string& name, scpi_bin_in_place_callback_t handler, int flag);

    // Runs the registered command the input starts with: removes the name
    // and its ending character and calls the handler with the rest (an
    // in-place handler gets the input as it is and where the rest starts). 1 when
    // run; SCPI_BIN_NOT_REGISTERED when the text does not start with a
    // registered name (the input is unchanged); SCPI_BIN_INVALID_BLOCK or
    // SCPI_BIN_TOO_MUCH_DATA when the command's block was refused (the error
    // is queued in ctx when one is given; the handler is not called).
    int dispatch(std::string* input, scpi_context_t* ctx = nullptr);

    bool is_registered(const std::string& name);

    // The name part of a text: up to the first blank or CR within its first
    // 31 characters, or the whole text when there is neither.
    static std::string get_cmd_name(const std::string& input);

private:
    scpi_bin_file_parser_t() = default;

    struct entry_t {
        scpi_bin_callback_t handler;
        int flag;
        scpi_bin_in_place_callback_t in_place = nullptr;
    };
    int store(const std::string& name, entry_t entry);
    std::map<std::string, entry_t> commands_;
};
