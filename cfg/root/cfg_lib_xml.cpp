/*
 * Wraps the typed reads of a settings document so that a failed one can trigger a rewrite of the
 * current settings file and a second try. The rewrite goes through a function installed from
 * outside. Between the begin and end of a load it is put off: the failed read returns its error,
 * and the end call reports that a rewrite is due.
 */
#include "cfg/root/cfg_lib_xml.h"

#include <atomic>
#include <cstdio>

#include "cfg/root/cfg_settings_save.h"

namespace {

std::atomic<cfg_lib_xml_save_all_fn> g_save_all{nullptr};
std::atomic<bool> g_loading{false};
std::atomic<bool> g_repair_due{false};

}  // namespace

cfg_lib_xml_t::cfg_lib_xml_t(const std::string& path, const std::string& root_name)
    : lib_xml_t(path, root_name)
{
}

int cfg_lib_xml_t::repair_settings_file()
{
    // A substring match, so the path may carry directories; for other files the 0 leaves the
    // failed read's error standing.
    if (get_file_path().find(CFG_CURRENT_SETTINGS_FILE) == std::string::npos) {
        return 0;
    }
    if (g_loading) {
        // Rewriting now would replace values the load has not read yet.
        g_repair_due = true;
        return 0;
    }
    // Copied once, so the pointer tested is the pointer called.
    cfg_lib_xml_save_all_fn save_all = g_save_all;
    if (save_all == nullptr) {
        return 0;
    }
    save_all(get_file_path());
    return 1;
}

int cfg_lib_xml_t::get_string(const std::string& key, std::string& out)
{
    int rc = lib_xml_t::get_string(key, out);
    // Calls to the base class keep the second try from starting another repair; if it fails too,
    // its code is returned.
    if (rc < 0 && repair_settings_file() == 1) {
        rc = lib_xml_t::get_string(key, out);
    }
    return rc;
}

int cfg_lib_xml_t::get_double(const std::string& key, double& out)
{
    int rc = lib_xml_t::get_double(key, out);
    if (rc < 0 && repair_settings_file() == 1) {
        rc = lib_xml_t::get_double(key, out);
    }
    return rc;
}

int cfg_lib_xml_t::get_int(const std::string& key, int& out)
{
    int rc = lib_xml_t::get_int(key, out);
    if (rc < 0 && repair_settings_file() == 1) {
        rc = lib_xml_t::get_int(key, out);
    }
    return rc;
}

int cfg_lib_xml_t::get_unit_value(const std::string& key, unit_value_t& out)
{
    int rc = lib_xml_t::get_unit_value(key, out);
    if (rc < 0 && repair_settings_file() == 1) {
        rc = lib_xml_t::get_unit_value(key, out);
    }
    return rc;
}

void cfg_lib_xml_set_save_all_fn(cfg_lib_xml_save_all_fn fn)
{
    g_save_all = fn;
}

void cfg_lib_xml_begin_load()
{
    g_repair_due = false;
    g_loading = true;
}

bool cfg_lib_xml_end_load()
{
    g_loading = false;
    return g_repair_due.exchange(false);
}

std::string cfg_lib_xml_fixed_text(double value)
{
    // Wide enough for the largest double in full.
    char text[400];
    // The largest double takes 309 digits, a point and six decimals; a sign makes 317 characters.
    std::snprintf(text, sizeof text, "%Lf", static_cast<long double>(value));
    return text;
}
