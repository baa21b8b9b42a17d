/*
 * Stands in for the platform's commands and renames on a PC, so that tests can watch them and make
 * them fail. Commands go into a ring in memory and a log file, both updated under one lock, while
 * the rename fault and the rename count are atomics that need no lock. A separate parser splits
 * settings text into name and value pairs, and its file variant only reads the text and hands it
 * on.
 */
#include "platform/sim/sim_plat.h"

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/plat.h"

namespace {

std::mutex g_lock;
// The newest PLAT_COMMAND_JOURNAL_SIZE commands, and how many lines the
// journal file holds: once it holds twice that, it is written anew with
// the ring's commands, so neither grows for ever.
std::deque<std::string> g_journal;
size_t g_file_lines = 0;
std::string g_file_path;
int g_command_status = 0;
plat_caller_name_fn g_caller_name = nullptr;
std::atomic<bool> g_rename_fault{false};
std::atomic<unsigned> g_rename_count{0};

}  // namespace

std::string plat_sim_root()
{
    return plat_app_dir() + "sim/";
}

// Nothing is run on a PC: the command is recorded and answered with the
// configured status.
int plat_command(const std::vector<std::string>& argv)
{
    std::string line = g_caller_name ? g_caller_name() : "null";
    line += '\t';
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) {
            line += ' ';
        }
        line += argv[i];
    }
    std::string root = plat_app_dir() + "sim";
    std::lock_guard<std::mutex> guard(g_lock);
    g_journal.push_back(line);
    if (g_journal.size() > PLAT_COMMAND_JOURNAL_SIZE) {
        g_journal.pop_front();
    }
    if (plat_make_dirs(root)) {
        const std::string path = root + "/command_journal.log";
        if (path != g_file_path) {
            g_file_path = path;  // another application directory: its own count
            g_file_lines = 0;
        }
        // With a journal size of 1000, the command that finds 2000 lines counted truncates the
        // file and writes the ring, which already ends with this command. The count drops to at
        // most 1000, so at least 1000 commands are appended before the next rewrite.
        const bool anew = g_file_lines >= 2 * PLAT_COMMAND_JOURNAL_SIZE;
        if (FILE* f = std::fopen(path.c_str(), anew ? "w" : "a")) {
            if (anew) {
                for (const auto& l : g_journal) {
                    std::fprintf(f, "%s\n", l.c_str());
                }
                g_file_lines = g_journal.size();
            } else {
                std::fprintf(f, "%s\n", line.c_str());
                ++g_file_lines;
            }
            std::fclose(f);
        }
    }
    // The configured status is returned even when the folder or the log could not be written.
    return g_command_status;
}

std::vector<std::string> plat_command_journal()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return std::vector<std::string>(g_journal.begin(), g_journal.end());
}

void plat_clear_command_journal()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Only the ring is emptied; the log file and its line count stay as they are.
    g_journal.clear();
}

void plat_set_command_status(int status)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_command_status = status;
}

void plat_set_caller_name_fn(plat_caller_name_fn fn)
{
    g_caller_name = fn;
}

int plat_rename(const char* from, const char* to)
{
    // This fault is checked first, so it gives EIO even while the full-partition file exists.
    // Either fault returns before the count and the rename, leaving both files untouched.
    if (g_rename_fault) {
        errno = EIO;
        return -1;
    }
    if (::access((plat_sim_root() + PLAT_DATA_PARTITION_FULL_FILE).c_str(), F_OK) == 0) {
        errno = ENOSPC;
        return -1;
    }
    // Counted before the call, so a rename that the system itself refuses is included.
    ++g_rename_count;
    return rename(from, to);
}

unsigned plat_rename_count()
{
    return g_rename_count;
}

void plat_reset_rename_count()
{
    g_rename_count = 0;
}

void plat_set_rename_fault(bool fail)
{
    g_rename_fault = fail;
}

plat_sim_settings_t plat_sim_settings(const std::string& text)
{
    plat_sim_settings_t settings;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first '=' splits: "a=b=c" gives "a" and "b=c". Blanks are kept and a repeated
        // name yields a further pair.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            settings.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return settings;
}

plat_sim_settings_t plat_sim_settings_file(const std::string& path)
{
    // A file that cannot be opened leaves the text empty, which parses to no settings.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return plat_sim_settings(text.str());
}
