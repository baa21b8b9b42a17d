// Arbitrary-wave SCPI commands: C1:/C2:ARWV and their queries, STL?,
// WVDT?, WVPR? and the binary uploads C1:WVDT / C2:WVDT; the catalogue of
// built-in wave display names and the list of stored user waves.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Registers the commands with the SCPI task (called from the Config task).
void scpi_arwv_register();

// Built-in wave keys "M0" ... "M196" and their display names.
class scpi_build_in_wave_catalog_t {
public:
    static scpi_build_in_wave_catalog_t& instance();
    // 0; name is set when the key exists, else left unchanged.
    int get_name(const std::string& key, std::string& name) const;
    int size() const { return static_cast<int>(rows.size()); }
    // Exactly 0 <= n < size().
    bool is_valid_index(int n) const { return n >= 0 && n < size(); }
    // The rows in key (string) order.
    const std::map<std::string, std::string>& all() const { return rows; }

private:
    scpi_build_in_wave_catalog_t();
    std::map<std::string, std::string> rows;
};

// File names of the ".bin"/".BIN" files of the user wave folder, each
// longer than the extension; rebuilt by scpi_scan_user_waves. SCPI task only.
extern std::vector<std::string> scpi_user_wave_list;
void scpi_scan_user_waves();

// Queues an error for each upload whose file could not be written (-254
// "Media full" when the partition was full, else -250 "Mass storage
// error"), naming the file; a new wave's side-car is removed with it.
// SCPI task.
void scpi_arwv_report_failed_uploads();
// What "*OPC?" waits for: every upload's file written, and the failures
// reported.
void scpi_arwv_wait_for_uploads();

// Where the wave bytes of an upload text lie: after the first "WAVEDATA"
// and the character after it, to the end; or, when they start with an IEEE
// 488.2 definite-length block whose declared length matches the bytes that
// follow (a final LF or CR LF aside), the declared bytes. 1 with offset and
// length; 0 when there is no "WAVEDATA"; -161 for a block whose declared
// length is larger than the bytes given, and for an indefinite "#0" block.
int scpi_wvdt_locate_data(const std::string& text, size_t* offset, size_t* length);
