/*
 * Reads and writes single keys of a wave's side-car XML document, resolving the path once at
 * construction and building a new document object for each call.
 */
#include "cfg/channel/arb/cfg_bin_info.h"

#include <sys/stat.h>

#include "core/lib_xml_common.h"
#include "core/result.h"
#include "platform/plat.h"

namespace {

const char* const kRoot = "bin_info_root";

std::string resolve(const std::string& path) { return plat_product_path(path); }

}  // namespace

cfg_bin_info_main_t::cfg_bin_info_main_t(const std::string& path) : path(resolve(path)) {}

int cfg_bin_info_main_t::get(const char* key, unit_value_t* out)
{
    // Checked first so that a missing file answers differently from a missing key.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return RESULT_INVALID_PARAM;
    }
    lib_xml_common_t file(path, kRoot);
    return file.get_unit_value(key, *out);
}

int cfg_bin_info_main_t::set(const char* key, double value)
{
    lib_xml_common_t file(path, kRoot);
    return file.set_path_double(key, value);
}
