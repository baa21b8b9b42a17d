/*
 * Parses the remote commands that select, list, read back and upload arbitrary waves, and turns
 * them into calls on the channel configuration and the file store. The text handlers take their
 * parameters from the SCPI context, queue errors there and answer through the scpi_result calls.
 * An upload gets the whole message instead: it checks it, applies its parameters and hands its
 * buffer to the file store, which writes it behind the command. Because of that delay the folder
 * scan first waits for pending writes, and a failed write is reported by a later upload or by the
 * wait function. The scan fills one shared list, rebuilt before each use here.
 */
#include "cfg/channel/arb/scpi_arwv.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include <glog/logging.h>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/instrument/files/cfg_bin_info_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/file_store.h"
#include "core/unit_value.h"
#include "core/vek_os.h"
#include "drv/wave/drv_wave_gen.h"
#include "platform/plat.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_parser.h"
#include "remote/scpi_status.h"

std::vector<std::string> scpi_user_wave_list;

namespace {

// Error numbers for the SCPI error queue. user_wave_folder_refusal and scpi_wvdt_locate_data also
// return them as results, so their callers rely on the values being negative or non-zero.
enum {
    kErrMissingParameter = -109,
    kErrInvalidBlock = -161,
    kErrTooMuchData = -223,
    kErrIllegalValue = -224,
    kErrFileName = -256,  // "File name not found"
    kErrMassStorage = -250,
    kErrMediaFull = -254,
    kErrDirectoryFull = -255,
};


std::string upper(std::string s)
{
    for (char& c : s) {
        // toupper is undefined for negative arguments, and a plain char can be negative for bytes
        // from 0x80 up, hence the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

void rstrip(std::string& s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.pop_back();
    }
}

void strip(std::string& s)
{
    // Trimming the right end first leaves a text of blanks empty, so the left scan has nothing to
    // do. Line ends are removed on the right only.
    rstrip(s);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    s.erase(0, i);
}

// Field n of a comma-separated text, blanks around it removed.
std::string field(const std::string& text, int n)
{
    // Skips n commas, then cuts up to the next one: field("NAME, sq1 ,X", 1) gives "sq1". A field
    // that does not exist gives an empty string, the same as a field that is present but blank.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            return std::string();
        }
        start = comma + 1;
    }
    size_t end = text.find(',', start);
    std::string f = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    strip(f);
    return f;
}

// The command's parameter text, marked consumed.
std::string take_params(scpi_context_t* ctx)
{
    std::string t;
    // The copy goes by length, and a null pointer or a length of 0 gives an empty text.
    if (ctx->param_ptr != nullptr && ctx->param_len > 0) {
        t.assign(ctx->param_ptr, ctx->param_len);
    }
    ctx->param_len = 0;
    return t;
}

// A plain non-negative decimal number that fits an int.
bool parse_decimal(const std::string& text, int* out)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so atoi below cannot overflow.
    // A sign, a point or a blank fails the digit test.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *out = std::atoi(text.c_str());
    return true;
}

std::string catalog_name(const std::string& key)
{
    // An unknown key leaves name untouched, so the result is empty. wvdt_query uses that to tell
    // catalogue keys from other parameters.
    std::string name;
    scpi_build_in_wave_catalog_t::instance().get_name(key, name);
    return name;
}

void append_le_samples(std::string& out, const std::vector<int16_t>& v)
{
    // Appends after the existing reply text, low byte first whatever the byte order of the
    // processor. The sample -2 is 0xFFFE and goes out as FE FF.
    size_t base = out.size();
    out.resize(base + v.size() * 2);
    for (size_t i = 0; i < v.size(); ++i) {
        uint16_t u = static_cast<uint16_t>(v[i]);
        out[base + 2 * i] = static_cast<char>(u & 0xff);
        out[base + 2 * i + 1] = static_cast<char>(u >> 8);
    }
}

// --- C1:/C2:ARWV -------------------------------------------------------------

// Makes the arbitrary wave the channel's basic wave. When it already is,
// the selection has already re-applied the output, and setting the type
// again would only load the whole wave into the wave memory a second time.
void select_arb_type(int ch)
{
    if (cfg_if_get_current_bswv(ch) != 6) {
        cfg_if_set_current_bswv(ch, 6);
    }
}

// Handles both forms, INDEX with a catalogue number and NAME with a stored user wave. Bad values
// are queued as errors and the function still returns 1; the channel has become the current one
// even then.
int arwv_set(scpi_context_t* ctx, int ch)
{
    const std::string text = take_params(ctx);
    cfg_if_set_current_ch(ch);
    scpi_param_parser_t parser;

    // Only this copy is upper-cased and stripped for the key search. The NAME branch reads the
    // unchanged text, because the case of a file name matters.
    std::string up = upper(text);
    parser.strip_blanks(up);
    if (parser.has_key(up, "INDEX")) {
        std::string v;
        int n = -1;
        if (parser.get_value(up, "INDEX", v) == 1 && parse_decimal(v, &n) &&
            scpi_build_in_wave_catalog_t::instance().is_valid_index(n)) {
            int index = 0;
            // The number in the command is the catalogue number, not the driver's wave index. The
            // key "M5" stands for number 5 and is translated here; arwv_query does the reverse.
            cfg_if_get_build_in_wave_index("M" + std::to_string(n), &index);
            cfg_if_set_arb_current_wave(ch, index);
            select_arb_type(ch);
        } else {
            scpi_error_push(ctx, kErrIllegalValue);
        }
    }

    // NAME counts only as the first field, and the second field is the wave name without its
    // extension.
    if (upper(field(text, 0)) == "NAME") {
        const std::string name = field(text, 1);
        // Checked before the path is built, so that only a plain name is joined to the folder.
        if (!cfg_is_plain_wave_name(name)) {
            scpi_error_push(ctx, kErrIllegalValue);
        } else {
            const std::string path = cfg_user_wave_dir() + name + ".bin";
            if (file_store_exists(path)) {
                cfg_if_set_arb_usr_defined_wave(ch, path);
                select_arb_type(ch);
            } else {
                scpi_error_push(ctx, kErrFileName);
            }
        }
    }
    scpi_lib_update_window_menu(0, 0);
    return 1;
}

// A user wave takes precedence: when the channel has a user wave path, the reply is its file name
// and the catalogue index is not looked at.
int arwv_query(scpi_context_t* ctx, int ch)
{
    ctx->param_len = 0;
    const std::string head = ch == 0 ? "C1:ARWV" : "C2:ARWV";
    const std::string path = cfg_if_get_arb_usr_defined_wave(ch);
    if (!path.empty()) {
        // Without a separator the cut starts at 0 and the whole path is the name; otherwise it
        // starts just after the last slash or backslash.
        size_t slash = path.find_last_of("/\\");
        scpi_result_string(ctx, (head + " NAME").c_str());
        scpi_result_string(ctx, path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        return 1;
    }
    int i = cfg_if_get_arb_current_wave(ch);
    // Turns the driver's index back into the catalogue number. Indexes up to 30 lie 2 above it,
    // later ones 5 above: 2 gives M0, 30 gives M28 and 34 gives M29.
    int n = i <= 30 ? i - 2 : i - 5;
    char num[16];
    std::snprintf(num, sizeof num, "%d", n);
    scpi_result_string(ctx, (head + " INDEX").c_str());
    scpi_result_string(ctx, num);
    scpi_result_string(ctx, "NAME");
    scpi_result_string(ctx, catalog_name("M" + std::to_string(n)).c_str());
    return 1;
}

int arwv_set_c1(scpi_context_t* ctx) { return arwv_set(ctx, 0); }
int arwv_set_c2(scpi_context_t* ctx)
{
    // While tracking, channel 2 follows channel 1: refused with -1.
    if (cfg_if_get_coupling_track() == 1) {
        // The parameters are consumed before the refusal, so they do not stay behind in the
        // context.
        take_params(ctx);
        return -1;
    }
    return arwv_set(ctx, 1);
}
int arwv_query_c1(scpi_context_t* ctx) { return arwv_query(ctx, 0); }
int arwv_query_c2(scpi_context_t* ctx) { return arwv_query(ctx, 1); }

// --- STL? ----------------------------------------------------------------------

int stl_query(scpi_context_t* ctx)
{
    const std::string text = upper(take_params(ctx));
    scpi_param_parser_t parser;
    std::string out;
    // USER alone lists the stored waves. Everything else, an empty parameter included, lists the
    // catalogue.
    if (parser.has_key(text, "USER") && !parser.has_key(text, "BUILDIN")) {
        scpi_scan_user_waves();
        out = "STL WVNM,";
        for (const std::string& f : scpi_user_wave_list) {
            // Cutting four characters drops the extension; the scan keeps only names longer than
            // that, so the subtraction cannot wrap.
            out += f.substr(0, f.size() - 4) + ",";
        }
        // Removes the last comma. With no stored waves it is the comma of the heading that goes,
        // and the reply is "STL WVNM".
        out.pop_back();
    } else {
        out = "STL ";
        // Rows come in string order, so M10 and M100 precede M2.
        for (const auto& row : scpi_build_in_wave_catalog_t::instance().all()) {
            out += row.first + ", " + row.second + ", ";
        }
        // Cuts from the last comma on, which also drops the blank after it.
        out.erase(out.rfind(','));
    }
    scpi_result_string(ctx, out.c_str());
    return 1;
}

// --- WVDT? ---------------------------------------------------------------------

int wvdt_query(scpi_context_t* ctx)
{
    // The reply is a text header followed directly by the raw samples. The parameter is either a
    // catalogue key such as M5 or USER followed by a stored wave's name.
    std::string raw = take_params(ctx);
    strip(raw);
    if (raw.empty()) {
        scpi_error_push(ctx, kErrMissingParameter);
        return 1;
    }
    // Only the key is upper-cased; raw keeps the case for the user wave's file name.
    const std::string key = upper(raw);
    std::vector<int16_t> samples;
    std::string out;
    const std::string name = catalog_name(key);
    if (!name.empty()) {
        cfg_if_get_build_in_wave(key, &samples);
        // Without samples there is no reply at all, rather than a header that announces 0 bytes.
        if (samples.empty()) {
            return 1;
        }
        // LENGTH counts bytes, two for each sample: 16384 samples are announced as 32768B.
        out = "WVDT POS, " + key + ", WVNM, " + name + ", LENGTH, " + std::to_string(samples.size() * 2) +
              "B, TYPE, 6, WAVEDATA,";
    } else if (upper(field(raw, 0)) == "USER") {
        const std::string wave = field(raw, 1);
        if (!cfg_is_plain_wave_name(wave)) {
            scpi_error_push(ctx, kErrIllegalValue);
            return 1;
        }
        // Scanning also waits for pending uploads, so a wave sent just before this query is found.
        scpi_scan_user_waves();
        // The list holds names with their extension, and the comparison is case-sensitive, so both
        // spellings are tried, ".bin" first.
        auto it = std::find(scpi_user_wave_list.begin(), scpi_user_wave_list.end(), wave + ".bin");
        if (it == scpi_user_wave_list.end()) {
            it = std::find(scpi_user_wave_list.begin(), scpi_user_wave_list.end(), wave + ".BIN");
        }
        if (it == scpi_user_wave_list.end()) {
            scpi_error_push(ctx, kErrFileName);
            return 1;
        }
        cfg_if_get_build_in_wave(cfg_user_wave_dir() + *it, &samples);
        out = "WVDT POS, /Local, WVNM, " + wave + ", LENGTH, " + std::to_string(samples.size() * 2) +
              "B, TYPE, 6, WAVEDATA,";
    } else {
        return 1;
    }
    append_le_samples(out, samples);
    // The samples can contain zero bytes, so the reply is sent by length and not as a C string.
    scpi_result_bytes(ctx, out.data(), static_cast<int>(out.size()));
    return 1;
}

// --- WVPR? ---------------------------------------------------------------------

int wvpr_query(scpi_context_t* ctx)
{
    std::string g = upper(take_params(ctx));
    strip(g);
    if (g.empty()) {
        scpi_error_push(ctx, kErrMissingParameter);
        return 1;
    }
    // The four numbers are the basic wave settings of the current channel. The parameter only
    // supplies the key and the name in the reply.
    int ch = cfg_if_get_current_ch();
    double v[4] = {0, 0, 0, 0};
    int unit = 0;
    cfg_if_get_bswv_frq(ch, &v[0], &unit);
    cfg_if_get_bswv_amp(ch, &v[1], &unit);
    cfg_if_get_bswv_offset(ch, &v[2], &unit);
    cfg_if_get_bswv_phase(ch, &v[3], &unit);
    char num[4][32];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(num[i], sizeof num[i], "%e", v[i]);
    }
    std::string out = "WVPR POS, " + g + ", WVNM, " + catalog_name(g) + ",FREQ, " + num[0] + ",AMPL, " + num[1] +
                      ",OFST, " + num[2] + ",PHASE, " + num[3];
    scpi_result_string(ctx, out.c_str());
    return 1;
}

// --- C1:/C2:WVDT upload --------------------------------------------------------

// True for valid UTF-8 (no overlong forms or surrogates) without control
// characters.
bool is_printable_utf8(const std::string& text)
{
    // Smallest code point that needs 0, 1, 2 or 3 continuation bytes. A smaller one was encoded in
    // too many bytes: C0 AF decodes to 0x2F, below 0x80, and is refused.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The leading bits give the number of continuation bytes. 4 marks a byte that cannot start
        // a character, such as a stray continuation byte.
        size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // Also refuses a character cut off by the end of the text, so the loop below never reads
        // past it. For a single byte the added 1 keeps the test from firing on the last character.
        if (more == 4 || i + more >= text.size() + (more == 0 ? 1 : 0)) {
            return false;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 bits for 1, 2 or 3 continuation
        // bytes. For C3 A9 that is 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
        uint32_t code = more == 0 ? c : (c & (0x3Fu >> more));
        for (size_t k = 1; k <= more; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (d & 0x3Fu);
        }
        // Besides the codes below 0x20 this excludes 0x7F and the control range 0x80 to 0x9F.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code < kMin[more] || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

// A wave name from a controller: a plain name of its folder in printable
// UTF-8, not "." (which would make the file "..bin").
bool is_upload_name(const std::string& name)
{
    return cfg_is_plain_wave_name(name) && name != "." && is_printable_utf8(name);
}

bool is_wave_file_name(const std::string& f)
{
    // A bare ".bin" is not accepted, so callers may cut four characters and still have a name.
    // Mixed case such as ".Bin" does not count.
    return f.size() > 4 && (f.compare(f.size() - 4, 4, ".bin") == 0 || f.compare(f.size() - 4, 4, ".BIN") == 0);
}

// -255 when a wave file of size bytes named file would take the folder past
// one of its bounds, else 0. A file of that name is replaced, so its old
// bytes do not count; writes still waiting count at their new size.
int user_wave_folder_refusal(const std::string& dir, const std::string& file, size_t size)
{
    // Keyed by file name so that a file on disk, its waiting write and the new upload count once.
    // The order of filling matters: each later source overwrites the size from the one before.
    std::map<std::string, unsigned long long> sizes;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            const std::string f = e->d_name;
            struct stat st {};
            // lstat does not follow links, so a symbolic link is not a regular file here and is
            // left out of the sum.
            if (is_wave_file_name(f) && ::lstat((dir + f).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                sizes[f] = static_cast<unsigned long long>(st.st_size);
            }
        }
        ::closedir(d);
    }
    for (const auto& w : file_store_waiting_in(dir)) {
        if (is_wave_file_name(w.first)) {
            sizes[w.first] = w.second;
        }
    }
    // Added last, because the new size replaces both the stored and the waiting one.
    sizes[file] = size;
    unsigned long long total = 0;
    for (const auto& f : sizes) {
        total += f.second;
    }
    // Reaching a bound exactly is still allowed; only going past it is refused.
    if (sizes.size() > CFG_USER_WAVE_FOLDER_MAX_FILES || total > CFG_USER_WAVE_FOLDER_MAX_BYTES) {
        LOG(ERROR) << "wave upload refused: the user wave folder would hold " << sizes.size() << " waves of "
                   << total << " bytes";
        return kErrDirectoryFull;
    }
    return 0;
}

// The message stays where it arrived; its text after the name starts at
// data_start.
void wvdt_upload(std::string* message, size_t data_start, int ch)
{
    scpi_context_t* ctx = scpi_get_context();
    // Failures of earlier uploads are queued first, ahead of errors from this one.
    scpi_arwv_report_failed_uploads();
    cfg_if_set_current_ch(ch);
    const std::string& text = *message;
    size_t offset = 0;
    size_t length = 0;
    int found = scpi_wvdt_locate_data(text, &offset, &length);
    // The parameters lie before the wave bytes, within the first 500 characters.
    size_t wavedata = text.find("WAVEDATA");
    // When there is no "WAVEDATA" the difference is huge and the limit of 500 applies. params is a
    // copy, so it does not depend on the message buffer that is given away at the end.
    const std::string params = text.substr(data_start, std::min<size_t>(wavedata - data_start, 500));
    scpi_param_parser_t parser;
    std::string name;
    if (!parser.has_key(params, "WVNM") || parser.get_value(params, "WVNM", name) != 1 || name.empty()) {
        scpi_error_push(ctx, kErrMissingParameter);
        return;
    }
    // The ".bin" is added below, so a name that carries it already loses it.
    if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".BIN") {
        name.resize(name.size() - 4);
    }
    // The name becomes part of two paths below, so it has to pass before either is built.
    if (!is_upload_name(name)) {
        scpi_error_push(ctx, kErrIllegalValue);
        return;
    }
    // A message without wave bytes stores nothing and changes no wave parameter, but it is not an
    // error.
    if (found == 0) {
        scpi_lib_update_window_menu(0, 0);
        return;
    }
    if (found < 0) {
        scpi_error_push(ctx, kErrInvalidBlock);
        return;
    }
    // Samples are 16-bit: an empty wave or half a sample is no wave.
    if (length == 0 || length % 2 != 0) {
        scpi_error_push(ctx, kErrInvalidBlock);
        return;
    }
    if (length / 2 > static_cast<size_t>(CFG_USER_WAVE_MAX_SAMPLES)) {
        scpi_error_push(ctx, kErrTooMuchData);
        return;
    }

    const std::string dir = cfg_user_wave_dir();
    plat_make_dirs(dir);
    // Must come before the side-car is deleted and the parameters are applied, so that a refused
    // upload leaves both as they were.
    if (int refusal = user_wave_folder_refusal(dir, name + ".bin", length)) {
        scpi_error_push(ctx, refusal);
        return;
    }
    // The side-car keeps the wave's parameters. The old one is removed first, so that values from
    // a previous wave of the same name do not survive when this upload leaves some out.
    std::string info_path = dir + name + ".info";
    ::unlink(info_path.c_str());
    // Ties a parameter key to the setter for the channel and the one for the side-car, so that
    // both get the same number.
    struct param_t {
        const char* key;
        int (*set)(int, double, int);
        int (*store)(std::string*, double);
    };
    const param_t keys[] = {
        {"FREQ", cfg_if_set_bswv_frq, cfg_if_set_bin_info_file_frq},
        {"AMPL", cfg_if_set_bswv_amp, cfg_if_set_bin_info_file_amp},
        {"OFST", cfg_if_set_bswv_offset, cfg_if_set_bin_info_file_offset},
        {"PHASE", cfg_if_set_bswv_phase, cfg_if_set_bin_info_file_phase},
    };
    for (const param_t& k : keys) {
        double v = 0;
        if (!parser.has_key(params, k.key)) {
            continue;
        }
        int r = parser.get_checked_number(params, k.key, v);
        // A bad number is queued with the parser's own code and skipped; the other parameters and
        // the wave itself are still taken.
        if (r != 1) {
            scpi_error_push(ctx, r);
            continue;
        }
        k.set(ch, v, UNIT_CODE_BASE);
        k.store(&info_path, v);
    }

    // The message's buffer becomes the wave's, without a copy: the bytes are
    // written behind this command and serve its selection from memory.
    const std::string bin_path = dir + name + ".bin";
    LOG(INFO) << "wave upload: " << bin_path << " " << length << " bytes";
    std::shared_ptr<std::string> buffer = file_store_buffer();
    // offset and length stay valid because they count from the start of the same bytes, now held
    // by buffer. From here on text refers to the recycled memory and must not be read as the
    // upload.
    buffer->swap(*message);  // the message gets the recycled buffer's memory
    shared_bytes_t bytes;
    bytes.offset = offset;
    bytes.size = length;
    // The owner keeps the memory alive for as long as the file store uses the bytes.
    bytes.owner = std::move(buffer);
    file_store_write(bin_path, std::move(bytes));
    scpi_lib_update_window_menu(0, 0);
}

void wvdt_upload_c1(std::string* message, size_t data_start) { wvdt_upload(message, data_start, 0); }
void wvdt_upload_c2(std::string* message, size_t data_start)
{
    // While tracking, channel 2 follows channel 1: nothing is stored.
    if (cfg_if_get_coupling_track() == 1) {
        return;
    }
    wvdt_upload(message, data_start, 1);
}

// Builds the command pattern with make and registers the handler only when that returns 1.
void register_with(int (*make)(const char*, std::string&), const char* name, scpi_command_callback_t handler)
{
    std::string pattern;
    if (make(name, pattern) == 1) {
        scpi_lib_register_scpi_command(pattern.c_str(), handler);
    }
}

}  // namespace

scpi_build_in_wave_catalog_t& scpi_build_in_wave_catalog_t::instance()
{
    static scpi_build_in_wave_catalog_t catalog;
    return catalog;
}

scpi_build_in_wave_catalog_t::scpi_build_in_wave_catalog_t()
{
    // The key is the letter M and the catalogue number without leading zeros, the form that
    // commands and replies use.
    for (int n = 0; n < DRV_CATALOGUE_SIZE; ++n) {
        rows["M" + std::to_string(n)] = drv_catalogue_name(n);
    }
}

int scpi_build_in_wave_catalog_t::get_name(const std::string& key, std::string& name) const
{
    auto it = rows.find(key);
    if (it != rows.end()) {
        name = it->second;
    }
    // The result is 0 for a missing key too, so a caller has to look at name.
    return 0;
}

void scpi_scan_user_waves()
{
    file_store_wait_all();  // uploads still being written belong to the list
    scpi_user_wave_list.clear();
    std::string dir = cfg_user_wave_dir();
    // Drops the last character, the folder's trailing separator; the path must not be empty.
    dir.pop_back();
    DIR* d = ::opendir(dir.c_str());
    // The list has already been cleared, so a folder that cannot be opened counts as one without
    // waves.
    if (d == nullptr) {
        LOG(INFO) << "file_path:" << dir;
        return;
    }
    while (struct dirent* e = ::readdir(d)) {
        std::string f = e->d_name;
        if (is_wave_file_name(f)) {
            scpi_user_wave_list.push_back(f);
        }
    }
    ::closedir(d);
}

void scpi_arwv_report_failed_uploads()
{
    scpi_context_t* ctx = scpi_get_context();
    for (const file_store_failure_t& f : file_store_take_failures()) {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as
        // the name.
        const size_t slash = f.path.rfind('/');
        const std::string file = f.path.substr(slash + 1);
        // The side-car goes only when no wave file exists under that name. If an earlier wave of
        // that name is still there, the side-car stays.
        if (is_wave_file_name(file) && ::access(f.path.c_str(), F_OK) != 0) {
            ::unlink((f.path.substr(0, f.path.size() - 4) + ".info").c_str());  // no side-car without its wave
        }
        // The entry names the file, not the command that runs now.
        std::string command;
        // The error entry takes its text from this global. It is set to the file name for one push
        // and then put back, so the running command keeps its own text.
        command.swap(scpi_current_command_text);
        scpi_current_command_text = file;
        scpi_error_push(ctx, f.error == ENOSPC ? kErrMediaFull : kErrMassStorage);
        scpi_current_command_text.swap(command);
    }
}

void scpi_arwv_wait_for_uploads()
{
    // Waiting comes first, since a write still in progress could fail after the report.
    file_store_wait_all();
    scpi_arwv_report_failed_uploads();
}

int scpi_wvdt_locate_data(const std::string& text, size_t* offset, size_t* length)
{
    size_t w = text.find("WAVEDATA");
    if (w == std::string::npos) {
        return 0;
    }
    // Skips the 8 letters and the one character after them. The limit covers a text that ends
    // right at the word.
    size_t start = std::min(w + 9, text.size());
    size_t rest = text.size() - start;
    *offset = start;
    *length = rest;
    // The indefinite form has no length to check the data against.
    if (rest >= 2 && text[start] == '#' && text[start + 1] == '0') {
        return kErrInvalidBlock;
    }
    // An IEEE 488.2 definite-length block: "#", digit n, n digits of length.
    if (rest >= 2 && text[start] == '#' && text[start + 1] >= '1' && text[start + 1] <= '9') {
        size_t digits = static_cast<size_t>(text[start + 1] - '0');
        // The header is cut short, so the raw range set above stands.
        if (rest < 2 + digits) {
            return 1;
        }
        size_t declared = 0;
        for (size_t i = 0; i < digits; ++i) {
            char c = text[start + 2 + i];
            if (c < '0' || c > '9') {
                return 1;  // not a block header: raw bytes
            }
            // At most nine digits are read, so the value stays below 1000000000 and cannot
            // overflow.
            declared = declared * 10 + static_cast<size_t>(c - '0');
        }
        size_t body = rest - 2 - digits;
        // For "#14abcd" declared is 4 and body is 4. A line feed after it makes body 5 and is
        // still accepted, but is not counted as wave data.
        bool final_lf = declared + 1 == body && text.back() == '\n';
        bool final_crlf = declared + 2 == body && text.compare(text.size() - 2, 2, "\r\n") == 0;
        if (declared == body || final_lf || final_crlf) {
            *offset = start + 2 + digits;
            *length = declared;
        } else if (declared > body) {
            return kErrInvalidBlock;
        }
    }
    return 1;
}

void scpi_arwv_register()
{
    register_with(scpi_lib_make_query, "SToreList", stl_query);
    register_with(scpi_lib_make_query, "WaVeDaTa", wvdt_query);
    register_with(scpi_lib_make_query, "WaVePaRameter", wvpr_query);
    register_with(scpi_lib_make_c1_name, "ARbWaVe", arwv_set_c1);
    register_with(scpi_lib_make_c2_name, "ARbWaVe", arwv_set_c2);
    register_with(scpi_lib_make_c1_query, "ARbWaVe", arwv_query_c1);
    register_with(scpi_lib_make_c2_query, "ARbWaVe", arwv_query_c2);
    // The uploads are registered separately because their handlers get the whole message by
    // pointer and may take over its buffer.
    scpi_if_register_bin_command_in_place("C1:WVDT", wvdt_upload_c1, 1);
    scpi_if_register_bin_command_in_place("C2:WVDT", wvdt_upload_c2, 1);
}
