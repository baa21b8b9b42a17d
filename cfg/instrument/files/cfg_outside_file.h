// Conversion of waveform files written by other instruments or by hand
// (".csv" comma-separated text, ".dat" number lists) into the generator's
// own ".bin" wave: signed 16-bit little-endian samples scaled so that the
// largest magnitude is full scale. Runs in the Config task.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

// Progress of a conversion: (fraction 0.0 to 1.0, the step's value).
using cfg_outfile2bin_progress_cb_t = int (*)(float fraction, int value);

enum {
    CFG_OUTFILE_CSV = 0,
    CFG_OUTFILE_DAT = 1,
    CFG_OUTFILE_UNSUPPORTED = 2,
};

// Read size of the source, and the bounds of the window of lines in which
// the data layout is looked for.
enum : size_t {
    CFG_OUTFILE_CHUNK_BYTES = 10485760,
    CFG_OUTFILE_LAYOUT_LINES = 2000,
    CFG_OUTFILE_LAYOUT_BYTES = 1048576,
    // The most of a source searched for its layout: the first chunk and a
    // header allowance. A file with no layout in them is no wave file.
    CFG_OUTFILE_LAYOUT_SEARCH_BYTES = CFG_OUTFILE_CHUNK_BYTES + CFG_OUTFILE_LAYOUT_BYTES,
};

// Answers of find_data_pos besides a column: no layout, or no layout yet
// with more of the file still to read.
enum {
    CFG_OUTFILE_NO_LAYOUT = -1,
    CFG_OUTFILE_READ_ON = -2,
};

// Answer of read_next_value for a value text that is not a number: the
// data end there.
enum { CFG_OUTFILE_NOT_A_NUMBER = -2 };

// The converter of one source kind. The cursor is an index into the text:
// it designates a line end when the text holds "\n" there (the next line is
// read), and a line start otherwise.
class cfg_outfile2bin_wave_data_main_t {
public:
    // Calls find_data_pos and stores the column; -1 (printed as
    // "get_first_xpos_ypos::err header::") or -2 pass through.
    virtual int get_first_xpos_ypos(const std::string& text, int& column, size_t& cursor) = 0;
    // The value column (separators to skip) and the cursor before the first
    // value line, or -1; -2 when nothing was found but more of the file may
    // hold it (the cursor then says from where the search goes on).
    virtual int find_data_pos(const std::string& text, size_t& cursor) = 0;
    // Reads the value of the next line: the index of the line end that
    // closed it (or the text end), the cursor moved there. -1 when there is
    // no value (more text needed, or the end), -2 when its text is not a
    // number ("stof error!! " logged); the cursor then stays as the reading
    // rules say.
    virtual int read_next_value(const std::string& text, int column, size_t& cursor, float& out) = 0;

    // Converts source into dest_dir + "/" + base name + ".bin" and puts that
    // path into bin_path: 1, or -13 (no data layout, an empty or unusable
    // base name or destination, an output that cannot be written), -11
    // fewer than 8 values, -10 more than the wave memory holds, -9 no memory.
    int do_convert(const std::string& source, const std::string& dest_dir, std::string& bin_path);
    // As do_convert, then loads the wave on the channel (and first on its
    // tracking slave when the channel is the tracking master), each with the
    // side-car filled from the CSV header, and makes it take effect.
    int convert_and_load(int ch, const std::string& source, const std::string& dest_dir);
    int load_bin_for_channel(int ch, const std::string& bin_path);
    void write_bin_info_for_channel(int ch, const std::string& source, const std::string& dest_dir);

    // The output's base name: the source's last path component cut at its
    // first ".".
    static std::string get_outfile_file_name(const std::string& path);
    // To the conversion progress hook of the front panel's hook table
    // (platform/ui_hooks.h), when it holds one.
    void report_progress(float fraction, int value);

protected:
    ~cfg_outfile2bin_wave_data_main_t() = default;
    // The shared form of get_first_xpos_ypos.
    int first_layout(const std::string& text, int& column, size_t& cursor);
    // The shared form of read_next_value; sep 0 skips nothing.
    int next_value(const std::string& text, int column, char sep, size_t& cursor, float& out);

    bool end_of_file = false;
    // Commas of the source's first line, kept while the layout search reads
    // on; -1 until known.
    int first_line_commas = -1;
    // Bytes of the source the layout search has left behind so far.
    size_t layout_searched = 0;

private:
    struct work_t;
    int read_chunk(work_t& w);
    int read_values(work_t& w);
    void scale(work_t& w);
};

class cfg_csv2bin_wave_data_main_t : public cfg_outfile2bin_wave_data_main_t {
public:
    int get_first_xpos_ypos(const std::string& text, int& column, size_t& cursor) override
    {
        return first_layout(text, column, cursor);
    }
    // Within windows of at most CFG_OUTFILE_LAYOUT_LINES lines or
    // CFG_OUTFILE_LAYOUT_BYTES bytes (overlapping by 7 lines), the first of
    // the three forms that finds the data.
    int find_data_pos(const std::string& text, size_t& cursor) override;
    int read_next_value(const std::string& text, int column, size_t& cursor, float& out) override
    {
        return next_value(text, column, ',', cursor, out);
    }

    // The three forms on one window: the column or -1 (a pattern that does
    // not compile is logged and fails its form).
    int find_csv_data_pos_in_key_words_form(const std::string& text, size_t& cursor);
    int find_csv_data_pos_in_secord_raw_form(const std::string& text, size_t& cursor, int commas);
    int find_csv_data_pos_in_first_raw_form(const std::string& text, size_t& cursor, int commas);
};

class cfg_dat2bin_wave_data_main_t : public cfg_outfile2bin_wave_data_main_t {
public:
    enum { SEP_NONE = 0, SEP_TAB = 1, SEP_SPACE = 2, SEP_COMMA = 3 };

    int get_first_xpos_ypos(const std::string& text, int& column, size_t& cursor) override
    {
        return first_layout(text, column, cursor);
    }
    // Checks the first line and picks its separator: column 1, cursor 0.
    int find_data_pos(const std::string& text, size_t& cursor) override;
    int read_next_value(const std::string& text, int column, size_t& cursor, float& out) override;

    int get_separator() const { return separator; }

private:
    int separator = SEP_NONE;
};
