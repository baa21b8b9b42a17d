/*
 * Converts number lists in text form into scaled 16-bit wave files and puts the result on a
 * channel. do_convert reads the source in chunks into a work_t, asks the derived converter where
 * the values are, collects them as floats, scales them in place and writes them out in one go. The
 * cursor in work_t links the steps: the layout search sets it, each value read moves it on, and
 * read_chunk drops the text before it. The members end_of_file, first_line_commas and
 * layout_searched carry state between these calls, so do_convert resets them first.
 * convert_and_load adds the channel side, including a tracking partner.
 */
#include "cfg/instrument/files/cfg_outside_file.h"

#include <errno.h>
#include <regex.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <new>

#include <glog/logging.h>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/instrument/files/cfg_bin_info_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "core/atomic_file.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"

namespace {

// Fewer values than this are no wave.
const size_t kMinValues = 8;

// A window of the layout search starts at a line start; it ends after
// CFG_OUTFILE_LAYOUT_LINES lines or the first line end at or past
// CFG_OUTFILE_LAYOUT_BYTES, or at the text end.
size_t window_end(const std::string& text, size_t start)
{
    // Windows are cut only after a line end, so no line is split between two of them. The start
    // must not lie past the text end.
    const char* p = text.data();
    size_t pos = start;
    for (size_t lines = 0; lines < CFG_OUTFILE_LAYOUT_LINES; ++lines) {
        const void* nl = memchr(p + pos, '\n', text.size() - pos);
        if (nl == nullptr) {
            return text.size();
        }
        pos = static_cast<const char*>(nl) - p + 1;
        if (pos - start >= CFG_OUTFILE_LAYOUT_BYTES || pos == text.size()) {
            break;
        }
    }
    return pos;
}

// The start of the line `back` lines before the one that starts at end.
size_t lines_back(const std::string& text, size_t end, int back)
{
    size_t pos = end;
    for (int k = 0; k < back && pos > 0; ++k) {
        // The character at pos - 1 is normally the line end of the line before, so the search
        // begins one further back. In "a\nb\nc\n" with end 6 and back 1, the search from index 4
        // finds the line end at 3 and answers 4, the start of "c".
        size_t nl = pos < 2 ? std::string::npos : text.rfind('\n', pos - 2);
        pos = nl == std::string::npos ? 0 : nl + 1;
    }
    return pos;
}

// Searches text with one pattern of the two numeric-column forms (the
// repetition counts filled in with i): 1 with sub-match 3's start, 0 for
// no match, -1 when the pattern does not compile.
int search_pattern(const char* form, int i, const std::string& text, size_t& start)
{
    char pattern[512];
    // The same count goes into both places, so the first line and its seven followers are tested
    // at the same field.
    std::snprintf(pattern, sizeof pattern, form, i, i);
    regex_t re;
    // Without REG_NEWLINE, "^" matches only at the start of the text, which is why the patterns
    // spell out "(^|\n)" for a line start.
    int rc = regcomp(&re, pattern, REG_EXTENDED);
    if (rc != 0) {
        char err[256];
        regerror(rc, &re, err, sizeof err);
        console_line("regcomp(%s) error=%d:%s\n", pattern, rc, err);
        LOG(ERROR) << "pattern does not compile: " << err;
        return -1;
    }
    regmatch_t m[10];
    rc = regexec(&re, text.c_str(), 10, m, 0);
    int found = 0;
    if (rc == 0) {
        // Group 3 is the first number field in both patterns. A change to the groups before it has
        // to be followed here.
        start = static_cast<size_t>(m[3].rm_so);
        found = 1;
    } else if (rc == REG_NOMATCH) {
        // Both this case and a failing regexec answer 0, so the caller goes on with the next field
        // count.
        console_line("REG_NOMATCH\n");
    } else {
        char err[256];
        regerror(rc, &re, err, sizeof err);
        console_line("regexec() error=%d:%s\n", rc, err);
    }
    regfree(&re);
    return found;
}

// The cursor before the line holding s (its preceding line end, or 0) and
// the commas between it and s.
void line_of(const std::string& text, size_t s, size_t& cursor, int& commas)
{
    // s is the start of a field. For "t\n1,2,3" and s = 6 the cursor becomes 1, the line end after
    // "t", and two commas are counted, so the field has index 2.
    size_t nl = s == 0 ? std::string::npos : text.rfind('\n', s - 1);
    cursor = nl == std::string::npos ? 0 : nl;
    commas = 0;
    for (size_t k = cursor; k < s; ++k) {
        commas += text[k] == ',';
    }
}

// Skips %d fields, then wants two number fields side by side, and the same on seven more lines in
// a row. That makes eight lines, the same number as kMinValues, so a stray numeric header line is
// not taken for data.
const char* const kTwoColumns =
    "(^|\n)([^\n,]*,){%d}([ \t]*[-+0-9.e]+[ \t]*),([ \t]*[-+0-9.e]+)"
    "([^\n]*\n([^\n,]*,){%d}([ \t]*[-+0-9.e]+[ \t]*),([ \t]*[-+0-9.e]+)){7}";
// As above with a single number field; group 3 is then the value itself and not the x beside it.
const char* const kOneColumn = "(^|\n)([^\n,]*,){%d}([ \t]*[-+0-9.e]+)([^\n]*\n([^\n,]*,){%d}([ \t]*[-+0-9.e]+)){7}";

// Reads a float from the start of [b, e) as the standard string-to-float
// conversion does: leading blanks skipped, an optional sign, the longest
// number prefix taken. False when no number starts there, it is out of
// float range, or it is not finite.
bool text_to_float(const char* b, const char* e, float& out)
{
    // std::from_chars accepts neither leading blanks nor a "+", so both are removed by hand.
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\v' || *b == '\f')) {
        ++b;
    }
    if (b < e && *b == '+') {
        ++b;
        // After the "+" is dropped, "+-5" would otherwise be read as -5.
        if (b < e && *b == '-') {
            return false;
        }
    }
    float v = 0;
    std::from_chars_result r = std::from_chars(b, e, v);
    // from_chars reads "0x1F" as 0 and stops at the "x". The text is then read again with strtof,
    // from a copy, because strtof needs a terminating zero that the range does not have.
    if (r.ec == std::errc() && r.ptr < e && (*r.ptr == 'x' || *r.ptr == 'X')) {
        // A hexadecimal number: the C conversion reads it.
        const std::string t(b, e);
        char* stop = nullptr;
        errno = 0;
        v = strtof(t.c_str(), &stop);
        if (stop == t.c_str() || errno == ERANGE) {
            return false;
        }
    } else if (r.ec != std::errc()) {
        return false;
    }
    // from_chars also takes "inf" and "nan"; either would spoil the scaling of the whole wave.
    if (!std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

// Capital "E" and blanks are not in the set, so a first .dat field such as "1E3" is refused.
bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e'; }

}  // namespace

// What one conversion works on.
struct cfg_outfile2bin_wave_data_main_t::work_t {
    FILE* file = nullptr;
    std::string text;        // the unread part of the file
    size_t cursor = 0;
    int column = 0;
    std::vector<float> wave_data_buffer;
    // Both extremes start at 0, so a wave with only positive values keeps smallest at 0. scale
    // uses the larger magnitude of the two, so this does no harm.
    float largest = 0.0f;
    float smallest = 0.0f;
    // Stops the reading loop for good, unlike a mere lack of text, which asks for another chunk.
    bool data_ended = false;  // a value text that is not a number was met
    // The samples, as little-endian bytes in the values' memory once scaled.
    const unsigned char* sample_bytes = nullptr;
    size_t sample_count = 0;
    ~work_t()
    {
        if (file) {
            std::fclose(file);
        }
    }
};

// --- layout --------------------------------------------------------------------

int cfg_outfile2bin_wave_data_main_t::first_layout(const std::string& text, int& column, size_t& cursor)
{
    // The answer is stored in column even when it is CFG_OUTFILE_READ_ON; do_convert then calls
    // again after the next chunk, which replaces it.
    int rc = find_data_pos(text, cursor);
    if (rc == CFG_OUTFILE_NO_LAYOUT) {
        console_line("get_first_xpos_ypos::err header::\n");
    }
    column = rc;
    return rc;
}

int cfg_csv2bin_wave_data_main_t::find_csv_data_pos_in_key_words_form(const std::string& text, size_t& cursor)
{
    const char* const keys[] = {"Second,Volt", "xpos,value", "Time,Ampl"};
    for (const char* key : keys) {
        size_t at = text.find(key);
        if (at == std::string::npos) {
            continue;
        }
        size_t line_end = text.find('\n', at);
        // The values start after the header's line end, so a header whose line end is not in the
        // window gives no position, and the remaining keys are not tried.
        if (line_end == std::string::npos) {
            return -1;  // a header line with nothing after it
        }
        size_t line_start = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        // A key names the x field first, so the value lies one field to its right. "Time,Ampl" at
        // the line start gives column 1, "No,Time,Ampl" gives 2.
        int column = 1;
        for (size_t k = line_start; k < at; ++k) {
            column += text[k] == ',';
        }
        cursor = line_end;
        console_line("csv: %s:xpos=%d,ypos=%d\n", "find_csv_data_pos_in_key_words_form", column,
                     static_cast<int>(cursor));
        return column;
    }
    return -1;
}

int cfg_csv2bin_wave_data_main_t::find_csv_data_pos_in_secord_raw_form(const std::string& text, size_t& cursor,
                                                                        int commas)
{
    // A pair that starts at field i needs i + 1 commas, so a first line with two commas allows i =
    // 0 and 1. Counting up finds the leftmost pair.
    for (int i = 0; i < commas; ++i) {
        size_t s = 0;
        int rc = search_pattern(kTwoColumns, i, text, s);
        if (rc < 0) {
            return -1;
        }
        if (rc == 1) {
            int column = 0;
            line_of(text, s, cursor, column);
            // line_of counts up to the x field; the value is the field after it.
            column += 1;
            console_line("csv: %s:xpos=%d,ypos=%d\n", "find_csv_data_pos_in_secord_raw_form", column,
                         static_cast<int>(cursor));
            return column;
        }
    }
    return -1;
}

int cfg_csv2bin_wave_data_main_t::find_csv_data_pos_in_first_raw_form(const std::string& text, size_t& cursor,
                                                                       int commas)
{
    // A line with n commas has n + 1 fields, hence the inclusive bound.
    for (int i = 0; i <= commas; ++i) {
        size_t s = 0;
        int rc = search_pattern(kOneColumn, i, text, s);
        if (rc < 0) {
            return -1;
        }
        if (rc == 1) {
            int column = 0;
            line_of(text, s, cursor, column);
            console_line("csv: %s:xpos=%d,ypos=%d\n", "find_csv_data_pos_in_first_raw_form", column,
                         static_cast<int>(cursor));
            return column;
        }
    }
    return -1;
}

int cfg_csv2bin_wave_data_main_t::find_data_pos(const std::string& text, size_t& cursor)
{
    // Counted once per source. On later calls the text has lost its beginning, and its first line
    // is no longer the source's.
    if (first_line_commas < 0) {
        size_t nl = text.find('\n');
        if (nl != std::string::npos) {
            first_line_commas = 0;
            for (size_t k = 0; k < nl; ++k) {
                first_line_commas += text[k] == ',';
            }
        }
    }
    // Without a line end in the source's first line the two-column form has
    // nothing to try; the one-column form tries the first field.
    const int commas = first_line_commas < 0 ? 0 : first_line_commas;
    size_t start = 0;
    for (;;) {
        // Bounds the costly pattern search on a large file that holds no wave.
        if (layout_searched >= CFG_OUTFILE_LAYOUT_SEARCH_BYTES) {
            LOG(ERROR) << "csv: no data layout in the first " << layout_searched << " bytes";
            return CFG_OUTFILE_NO_LAYOUT;
        }
        const size_t end = window_end(text, start);
        const std::string window = start == 0 && end == text.size() ? text : text.substr(start, end - start);
        size_t c = 0;
        int column = find_csv_data_pos_in_key_words_form(window, c);
        // The order matters: the one-column form also matches a two-column file, at its x field,
        // and would load the x values as the wave.
        if (column < 0) {
            column = find_csv_data_pos_in_secord_raw_form(window, c, commas);
        }
        if (column < 0) {
            column = find_csv_data_pos_in_first_raw_form(window, c, commas);
        }
        if (column >= 0) {
            // The forms work on the window, so their position is shifted back into the whole text.
            cursor = start + c;
            return column;
        }
        // The next window keeps the last 7 lines of this one, so a run of
        // eight data lines across the border is seen whole.
        size_t next = lines_back(text, end, 7);
        // A window of seven lines or fewer would lead back to its own start and the search would
        // never end; it then moves on to the window's end.
        if (next <= start) {
            next = end;
        }
        // Only the distance moved is counted, so overlapping lines are not charged twice.
        layout_searched += next - start;
        if (end >= text.size()) {
            if (end_of_file) {
                return CFG_OUTFILE_NO_LAYOUT;
            }
            // read_chunk drops everything before the cursor, so the last lines stay in front of
            // the newly read text.
            cursor = next;
            return CFG_OUTFILE_READ_ON;
        }
        start = next;
    }
}

int cfg_dat2bin_wave_data_main_t::find_data_pos(const std::string& text, size_t& cursor)
{
    // CRLF is tried first, since a "\r" left on a line without separators would fail the character
    // check below.
    size_t end = text.find("\r\n");
    if (end == std::string::npos) {
        end = text.find('\n');
    }
    if (end == std::string::npos) {
        return CFG_OUTFILE_NO_LAYOUT;
    }
    const std::string line = text.substr(0, end);
    size_t stop = end;
    // Comma goes before tab and space, so "1.0, 2.0" is split at the comma and the blank is left
    // to text_to_float.
    if ((stop = line.find(',')) != std::string::npos) {
        separator = SEP_COMMA;
    } else if ((stop = line.find('\t')) != std::string::npos) {
        separator = SEP_TAB;
    } else if ((stop = line.find(' ')) != std::string::npos) {
        separator = SEP_SPACE;
    } else {
        separator = SEP_NONE;
        stop = end;
    }
    // Only the first field is checked here, or the whole line when there is no separator.
    for (size_t k = 0; k < stop; ++k) {
        if (!is_number_char(line[k])) {
            console_line("check_format_vaild fail:c_num=%d,ypos=%d\n", static_cast<unsigned char>(line[k]),
                         static_cast<int>(k));
            return CFG_OUTFILE_NO_LAYOUT;
        }
    }
    // There is no header to skip: the cursor stands on the first line, which is already data.
    // Column 1 is the second field; with SEP_NONE it has no effect, because next_value skips
    // fields only for a non-zero separator.
    cursor = 0;
    return 1;
}

// --- values --------------------------------------------------------------------

int cfg_dat2bin_wave_data_main_t::read_next_value(const std::string& text, int column, size_t& cursor, float& out)
{
    // Indexed by the SEP_ values, so the order of both must stay the same; the mask keeps the
    // index within the four entries.
    static const char seps[] = {0, '\t', ' ', ','};
    return next_value(text, column, seps[separator & 3], cursor, out);
}

// For the text "x,y\n0,5\n" with cursor 3, column 1 and a comma, pos goes to 4, then past one
// comma to 6. The line end is at 7, so 5 is read and both the cursor and the answer become 7, from
// where the next call steps to the following line.
int cfg_outfile2bin_wave_data_main_t::next_value(const std::string& text, int column, char sep, size_t& cursor,
                                                 float& out)
{
    const char* p = text.data();
    const size_t size = text.size();
    if (cursor >= size || (p[cursor] != '\n' && memchr(p + cursor, '\n', size - cursor) == nullptr)) {
        return -1;
    }
    const size_t before = cursor;
    size_t pos = cursor < size && p[cursor] == '\n' ? cursor + 1 : cursor;
    cursor = pos;
    if (sep != 0) {
        for (int k = 0; k < column; ++k) {
            const void* s = pos < size ? memchr(p + pos, sep, size - pos) : nullptr;
            if (s == nullptr) {
                return -1;
            }
            pos = static_cast<const char*>(s) - p + 1;
        }
    }
    const void* nl = pos < size ? memchr(p + pos, '\n', size - pos) : nullptr;
    size_t end;
    if (nl != nullptr) {
        end = static_cast<const char*>(nl) - p;
    } else if (end_of_file) {
        end = size;
    } else {
        // A line cut by the chunk border must not be read yet: "1,2" may go on with "5" in the
        // next chunk. The cursor goes back so that the whole line is read again later.
        cursor = before;
        return -1;
    }
    // An empty value text also ends the data. The cursor stays in front of it, so later calls stop
    // at the same place until the file end is reached and the count is judged.
    if (end == pos) {
        cursor = before;
        return -1;
    }
    float v = 0;
    if (!text_to_float(p + pos, p + end, v)) {
        LOG(ERROR) << "stof error!! " << text.substr(pos, std::min<size_t>(end - pos, 64));
        return CFG_OUTFILE_NOT_A_NUMBER;
    }
    out = v;
    cursor = end;
    return static_cast<int>(end);
}

int cfg_outfile2bin_wave_data_main_t::read_values(work_t& w)
{
    const size_t max_points = static_cast<size_t>(drv_if_t::get_instance().get_arb_max_points());
    for (;;) {
        float v = 0;
        int rc = read_next_value(w.text, w.column, w.cursor, v);
        if (rc == CFG_OUTFILE_NOT_A_NUMBER) {
            w.data_ended = true;
        }
        if (rc < 0) {
            // The count is judged once the data have ended, wherever the
            // chunks of the file fall.
            if (!w.data_ended && !end_of_file) {
                return RESULT_OK;
            }
            if (w.wave_data_buffer.size() >= kMinValues) {
                return RESULT_OK;
            }
            LOG(INFO) << "file E_TOO_SMALL !";
            return RESULT_BELOW_MIN;
        }
        // Tested before the value is stored, so exactly max_points values pass and one more is an
        // error.
        if (w.wave_data_buffer.size() >= max_points) {
            LOG(INFO) << "file E_TOO_BIG !";
            return RESULT_ABOVE_MAX;
        }
        try {
            w.wave_data_buffer.push_back(v);
        } catch (const std::exception& e) {
            LOG(ERROR) << "wave_data_buffer.push_back():exception:" << e.what();
            // The swap gives the memory back at once; clear() would keep the capacity.
            std::vector<float>().swap(w.wave_data_buffer);
            return RESULT_NO_MEMORY;
        }
        if (v > w.largest) {
            w.largest = v;
        } else if (v < w.smallest) {
            w.smallest = v;
        }
    }
}

// Drops the consumed text and appends the next chunk, so an unfinished line is joined with its
// rest at the front of the buffer. Answers the bytes read, or -1 once the file end was met before.
int cfg_outfile2bin_wave_data_main_t::read_chunk(work_t& w)
{
    if (end_of_file) {
        return -1;
    }
    w.text.erase(0, w.cursor);
    w.cursor = 0;
    const size_t old = w.text.size();
    w.text.resize(old + CFG_OUTFILE_CHUNK_BYTES);
    // A source that could not be opened reads as zero bytes, which sets end_of_file and so ends in
    // a missing layout.
    size_t got = w.file ? std::fread(&w.text[old], 1, CFG_OUTFILE_CHUNK_BYTES, w.file) : 0;
    if (got < CFG_OUTFILE_CHUNK_BYTES) {
        end_of_file = true;
    }
    w.text.resize(old + got);
    return static_cast<int>(got);
}

void cfg_outfile2bin_wave_data_main_t::scale(work_t& w)
{
    // With values between -4 and 2, m is 4 and k is 8191.75: -4 becomes -32767, and 2 gives
    // 16383.5, cut to 16383. A wave of zeros has m = 0 and skips the division.
    const float m = std::fabs(w.largest) > std::fabs(w.smallest) ? std::fabs(w.largest) : std::fabs(w.smallest);
    const float k = m == 0.0f ? 0.0f : 32767.0f / m;
    // The samples take the place of the values they come from, as 16-bit
    // little-endian words: sample i lies at byte 2i, below value i's 4i, so
    // no value is overwritten before it is read.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(w.wave_data_buffer.data());
    const size_t n = w.wave_data_buffer.size();
    for (size_t i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, bytes + 4 * i, sizeof v);
        // The largest magnitude is full scale whatever the rounding of k.
        int16_t s = m == 0.0f ? 0
                    : std::fabs(v) == m ? static_cast<int16_t>(v > 0 ? 32767 : -32767)
                                        : static_cast<int16_t>(v * k);
        // The split into bytes is done on the unsigned value and written low byte first, so the
        // file is the same whatever the byte order of the processor.
        const uint16_t u = static_cast<uint16_t>(s);
        bytes[2 * i] = static_cast<unsigned char>(u & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    // This points into wave_data_buffer, which must stay unchanged until the file has been
    // written.
    w.sample_bytes = bytes;
    w.sample_count = n;
}

std::string cfg_outfile2bin_wave_data_main_t::get_outfile_file_name(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The directory part is cut off before the first dot is looked for, so a dot in a folder name
    // does no harm. "/a.b/wave.v2.csv" gives "wave".
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void cfg_outfile2bin_wave_data_main_t::report_progress(float fraction, int value)
{
    if (cfg_outfile2bin_progress_cb_t progress = ui_hooks().convert_progress) {
        progress(fraction, value);
    }
}

int cfg_outfile2bin_wave_data_main_t::do_convert(const std::string& source, const std::string& dest_dir,
                                                 std::string& bin_path)
{
    // The destructor of w closes the source on every way out.
    work_t w;
    // A converter may be used again; an end_of_file left from the last source would keep
    // read_chunk from reading anything.
    end_of_file = false;
    first_line_commas = -1;
    layout_searched = 0;
    const std::string base = get_outfile_file_name(source);
    // The output lies inside the destination under a plain name.
    const bool usable = !dest_dir.empty() && cfg_is_plain_wave_name(base);
    if (usable) {
        w.file = std::fopen(plat_product_path(source).c_str(), "rb");
    }
    report_progress(0.0f, 0);
    if (!usable) {
        LOG(ERROR) << "conversion of " << source << " into \"" << dest_dir << "\" refused: no usable output name";
        report_progress(0.1f, RESULT_INVALID_PARAM);
        return RESULT_INVALID_PARAM;
    }
    int n = read_chunk(w);
    report_progress(0.05f, n);
    int column = get_first_xpos_ypos(w.text, w.column, w.cursor);
    // This ends because a search that finds nothing answers CFG_OUTFILE_NO_LAYOUT and not READ_ON
    // once end_of_file is set.
    while (column == CFG_OUTFILE_READ_ON) {
        read_chunk(w);
        column = get_first_xpos_ypos(w.text, w.column, w.cursor);
    }
    if (column < 0) {
        err_lib_print_error("cfg_outfile2bin_wave_data_main_t::do_convert2");
        report_progress(0.1f, RESULT_INVALID_PARAM);
        return RESULT_INVALID_PARAM;
    }
    report_progress(0.1f, column);

    // Every value takes at least two bytes of the file.
    struct stat st {};
    if (w.file && ::fstat(fileno(w.file), &st) == 0 && st.st_size > 0) {
        // The shortest line is one digit and a line end; the extra one covers a last line without
        // a line end. Reserving up front avoids copying the buffer as it grows.
        const size_t bound = static_cast<size_t>(st.st_size) / 2 + 1;
        const size_t max_points = static_cast<size_t>(drv_if_t::get_instance().get_arb_max_points());
        try {
            w.wave_data_buffer.reserve(bound < max_points ? bound : max_points);
        } catch (const std::exception&) {
            // the values then grow as they come
        }
    }
    double p = 0.15;
    int r = 0;
    for (;;) {
        // Reports 0.15 to 0.80 in steps of 0.05, one per round; the limit of 0.81 leaves room for
        // the rounding that adds up in p. Longer files stay silent until the writing is done.
        if (p <= 0.81) {
            report_progress(static_cast<float>(p), r);
            p += 0.05;
        }
        r = read_values(w);
        // end_of_file is tested after read_values, so the text of the last chunk is still read and
        // the count judged.
        if (r < 0 || w.data_ended || end_of_file) {
            break;
        }
        read_chunk(w);
    }
    if (r < 0) {
        report_progress(0.8f, r);
        return r;
    }
    // Frees the text buffer, which can hold more than a whole chunk, before the samples are
    // written.
    std::string().swap(w.text);
    scale(w);

    const std::string out = dest_dir + "/" + base + ".bin";
    if (!atomic_file_write(plat_product_path(out), w.sample_bytes, w.sample_count * 2)) {
        LOG(ERROR) << out << " cannot be written: " << strerror(errno);
        report_progress(0.9f, RESULT_INVALID_PARAM);
        return RESULT_INVALID_PARAM;
    }
    report_progress(0.9f, 0);
    report_progress(1.0f, 0);
    bin_path = out;
    return RESULT_OK;
}

// --- loading for a channel -------------------------------------------------------

int cfg_outfile2bin_wave_data_main_t::load_bin_for_channel(int ch, const std::string& bin_path)
{
    cfg_bswv_main_t* bswv = cfg_main_get_bswv(ch);
    if (bswv == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    int rc = bswv->set_arb_file(bin_path);
    // The wave type changes only when the file was accepted, so a failed load does not switch the
    // channel to arbitrary mode.
    if (rc >= 0) {
        bswv->set_wave_type(CFG_WAVE_ARB);
    }
    return rc;
}

void cfg_outfile2bin_wave_data_main_t::write_bin_info_for_channel(int ch, const std::string& source,
                                                                  const std::string& dest_dir)
{
    cfg_bswv_main_t* bswv = cfg_main_get_bswv(ch);
    if (bswv == nullptr) {
        return;
    }
    // Must be built just as do_convert builds its output path, or the side-car would belong to
    // another wave.
    const std::string bin = dest_dir + "/" + get_outfile_file_name(source) + ".bin";
    // Comes before the header is read, so that values left from an earlier file of the same name
    // are not applied to this wave.
    bswv->delete_arb_info_file(bin);
    cfg_bin_info_main_t info(cfg_bin_info_path_of(bin));
    if (info.read_csv_header(source) == 1) {
        bswv->apply_arb_info_file(bin);
    }
}

int cfg_outfile2bin_wave_data_main_t::convert_and_load(int ch, const std::string& source,
                                                       const std::string& dest_dir)
{
    std::string bin;
    int r = do_convert(source, dest_dir, bin);
    if (r > 0) {
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        // The partner is served first. Both channels use the same .bin path, so the second pass
        // goes through the side-car steps again for the master.
        if (coupling->is_track_master(ch) == 1) {
            const int other = cfg_coupling_main_t::other_ch(ch);
            load_bin_for_channel(other, bin);
            write_bin_info_for_channel(other, source, dest_dir);
        }
        load_bin_for_channel(ch, bin);
        write_bin_info_for_channel(ch, source, dest_dir);
    }
    // Runs after a failed conversion too. The answer is that of the conversion; results of the
    // loads are not passed on.
    drv_if_t::get_instance().take_effect();
    return r;
}
