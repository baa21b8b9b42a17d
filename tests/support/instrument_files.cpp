/*
 * Starts the instrument process and learns how it is doing from what it leaves behind: its
 * captured stderr, the state files of its simulated devices and a settings file. start_instrument
 * repeats start_serving until a TCP port is found, then takes the UDP port from the same stderr
 * text. The waiting helpers poll a file through read_file_when and judge the last content
 * themselves, since that call also returns when its time is up.
 */
#include "tests/support/instrument_files.h"

#include <netinet/in.h>
#include <rpc/pmap_clnt.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "remote/vxi11_main.h"

namespace vek_test {

int start_serving(instrument_process& proc)
{
    // The short text "VXI-11 " matches success and "VXI-11 is not available" alike, so a refused
    // start shows at once instead of using up the 20 seconds; the second wait tells the two apart.
    if (!proc.start() || !proc.wait_for_output("VXI-11 ", 20000) || !proc.wait_for_output("VXI-11 serving", 200)) {
        return 0;
    }
    std::string err = proc.stderr_text();
    size_t at = err.find("tcp port ");
    // The 9 is the length of "tcp port ": from "tcp port 1024," atoi reads 1024 and stops at the
    // comma.
    return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + 9);
}

vxi11_ports start_instrument(const temp_app_dir& dir, std::unique_ptr<instrument_process>& proc)
{
    // A stale entry of an earlier run must not pass for this start's.
    pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_TCP, 1);
    vxi11_ports ports;
    for (int attempt = 0; attempt < 5 && ports.tcp == 0; ++attempt) {
        // The old process must be gone before its output files are removed and the next one starts
        // in the same folder.
        proc.reset();
        std::remove(dir.file("stdout.txt").c_str());
        std::remove(dir.file("stderr.txt").c_str());
        proc = std::make_unique<instrument_process>(dir);
        ports.tcp = start_serving(*proc);
        if (ports.tcp == 0) {
            // Only a lost registration is worth another attempt; a start that
            // ended or never came to VXI-11 fails the same way again.
            const bool lost = proc->running() && count_of(proc->stderr_text(), "VXI-11 is not available") > 0;
            proc->stop(SIGTERM);
            if (!lost) {
                break;
            }
        }
    }
    if (ports.tcp != 0) {
        std::string err = proc->stderr_text();
        size_t at = err.find("udp port ");
        ports.udp = at == std::string::npos ? 0 : std::atoi(err.c_str() + at + 9);
    }
    return ports;
}

// Splits at the first '=', so "a=b=c" gives "b=c" for "a"; of repeated fields the last one stands.
std::map<std::string, std::string> state_fields(const std::string& text)
{
    std::map<std::string, std::string> fields;
    for (const std::string& line : split_lines(text)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return fields;
}

int panel_sounds_heard(const std::string& app_dir, int n)
{
    std::map<std::string, std::string> state;
    read_file_when(app_dir + "sim/panel/state.txt", [&](const std::string& text) {
        // Kept outside the predicate so that the count comes from the content last examined; after
        // a timeout it may be below n, and a missing field counts as 0.
        state = state_fields(text);
        return std::atoi(state["buzzer.sounds"].c_str()) >= n && state["buzzer.run"] == "0";
    });
    return std::atoi(state["buzzer.sounds"].c_str());
}

bool front_panel_painted(const temp_app_dir& dir, instrument_process& proc)
{
    if (!proc.wait_for_output("$Task start:: UI", 60000)) {
        return false;
    }
    const std::string flushes = read_file_when(
        dir.file("sim/dev/fb0.flushes"), [](const std::string& text) { return std::atoi(text.c_str()) >= 1; }, 60000);
    // Checked again because a timeout also ends the read; the two waits together can take two
    // minutes.
    return std::atoi(flushes.c_str()) >= 1;
}

std::map<std::string, std::string> fpga_state(const temp_app_dir& dir)
{
    return state_fields(read_file(dir.file("sim/fpga/state.txt")));
}

// On false the text is unchanged, as the replacement is the last step.
bool replace_after(std::string& text, std::initializer_list<const char*> anchors, const std::string& tag,
                   const std::string& content)
{
    size_t at = 0;
    for (const char* anchor : anchors) {
        at = text.find(anchor, at);
        if (at == std::string::npos) {
            return false;
        }
    }
    size_t open = text.find("<" + tag + ">", at);
    // Searching from open passes over a closing tag that stands earlier in the text.
    size_t close = text.find("</" + tag + ">", open);
    if (open == std::string::npos || close == std::string::npos) {
        return false;
    }
    // The 2 stands for '<' and '>': the tag "Product_Id" has 10 characters, so the content begins
    // 12 after open.
    open += tag.size() + 2;
    text.replace(open, close - open, content);
    return true;
}

bool set_product_id(const temp_app_dir& dir, const std::string& id)
{
    const std::string info = dir.file("firmdata0/VEK_system_info.xml");
    std::string text = read_file(info);
    if (!replace_after(text, {"<device>"}, "Product_Id", id)) {
        return false;
    }
    write_file(info, text);
    return true;
}

}  // namespace vek_test
