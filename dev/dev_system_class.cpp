// System information, customisation, settings files, self-test and GPIB
// address services of the device task.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include <glog/logging.h>
#include <libxml/parser.h>

#include "core/atomic_file.h"
#include "core/file_store.h"
#include "core/lib_xml_common.h"
#include "core/result.h"
#include "dev/dev_files.h"
#include "platform/vek_paths.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_storage.h"
#include "dev/dev_types.h"
#include "dev/dev_xml_class.h"
#include "platform/plat.h"

namespace {

// Kind 2 loads read this copy, so a recalled file on the stick is no longer needed once it has
// been copied.
const char kUserSettings[] = "usr/config/VEK_user.xml";

// Both are atomic because setters and readers may run in different tasks. A null g_retry_wait
// selects gos_usleep for the wait.
std::atomic<unsigned> g_retry_ms{100};
std::atomic<void (*)(unsigned ms)> g_retry_wait{nullptr};

// The items, read once at set-up and replaced by later publications.
std::mutex g_cache_lock;
// Guarded by g_cache_lock. Publications replace entries of g_device_items only; g_glemma_items is
// filled by dev_system_init alone.
std::map<int, std::string> g_device_items;
std::map<int, std::string> g_glemma_items;

// Gate for publications and for reads. read_cached relies on it before indexing the map, where an
// unknown number would otherwise add an entry.
bool known_device_item(int item)
{
    switch (item) {
    case DEV_INFO_SOFTWARE_VERSION:
    case DEV_INFO_FPGA_VERSION_LOW:
    case DEV_INFO_FPGA_VERSION_MID:
    case DEV_INFO_FPGA_VERSION_HIGH:
    case DEV_INFO_SERIAL_NUMBER:
    case DEV_INFO_STARTUP_COUNT:
    case DEV_INFO_PRODUCT_TYPE:
    case DEV_INFO_SERIES_NAME:
        return true;
    default:
        return false;
    }
}

// The success flag is dropped, so callers judge by the text alone and can't tell a missing element
// from an empty one.
std::string file_text(const char* rel, const char* key)
{
    std::string v;
    dev_xml_get_path_text(rel, key, v);
    return v;
}

// Both callbacks are set and read by services inside the device task, which handles one request at
// a time, so they need no lock.
int (*g_refresh)(const char*) = nullptr;
int (*g_selftest)() = nullptr;

// ---- request records and their service in the device task ----------------

// A publication (operation 0, set); gets read the cache directly.
struct info_req {
    int op;
    dev_info_record_t* rec;
    int result;
};

// Cuts a value that is too long for the record and still ends it with a terminator.
void copy_value(dev_info_record_t* rec, const std::string& v)
{
    snprintf(rec->value, sizeof(rec->value), "%s", v.c_str());
}

// Counts the changes of the identity items.
std::atomic<unsigned> g_identity_version{0};

// The cache is replaced before the version is raised, so a caller that sees the new version also
// finds the new value. Only serial number, product type and startup count go to a file as well;
// the other items live in the cache until the process ends.
void serve_device_info(info_req& r)
{
    r.result = 0;
    if (r.rec == nullptr || !known_device_item(r.rec->item)) {
        return;
    }
    int item = r.rec->item;
    // strnlen keeps the read inside the field when a value fills it without a terminator.
    std::string value(r.rec->value, strnlen(r.rec->value, sizeof(r.rec->value)));
    {
        std::lock_guard<std::mutex> guard(g_cache_lock);
        g_device_items[item] = value;
    }
    ++g_identity_version;  // texts built from the items are rebuilt
    if (item == DEV_INFO_SERIAL_NUMBER) {
        dev_xml_set_path_text(VEK_FILE_FACTORY_SYSTEM_INFO, "device:Serial_Number:", value.c_str());
    } else if (item == DEV_INFO_PRODUCT_TYPE) {
        dev_xml_set_path_text(VEK_FILE_FACTORY_SYSTEM_INFO, "device:Product_Type:", value.c_str());
    } else if (item == DEV_INFO_STARTUP_COUNT) {
        dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Startup_Count:", value.c_str());
    }
    r.result = 1;
}

struct flag_req {
    int value;
};

// The answer is inverted: 1 means unsupported. A flag of "1" gives 0, "0" gives 1, and text
// without a number also gives 1, because atoi returns 0 for it.
void serve_vxi11_support(flag_req& r)
{
    std::string flag;
    int number = 1;  // a missing file, node or flag means supported
    if (dev_xml_get_path_text(VEK_FILE_UPGRADE_INFO, "device:Support_VXI11_Flag:", flag) && !flag.empty()) {
        number = atoi(flag.c_str());
    }
    r.value = number != 1 ? 1 : 0;
}

struct refresh_req {
    int (*fn)(const char*);
    int arg;
};

void serve_register_refresh(refresh_req& r) { g_refresh = r.fn; }

// A recalled file must be a regular ".xml" file inside the local store or
// on the USB stick.
bool recall_source_allowed(const char* name, std::string& resolved)
{
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    std::string path = plat_product_path(name);
    char real[PATH_MAX];
    // Resolves links and ".." and fails for a path that does not exist, so the checks below judge
    // the real target and not the spelling of the name.
    if (realpath(path.c_str(), real) == nullptr) {
        return false;
    }
    resolved = real;
    struct stat st;
    if (stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // The size test comes first because the subtraction would wrap for a name under four
    // characters. The comparison is case-sensitive: "a.XML" is refused.
    if (resolved.size() < 4 || resolved.compare(resolved.size() - 4, 4, ".xml") != 0) {
        return false;
    }
    for (const char* root : {VEK_INSTALL_DIR "usr/usr", VEK_USB_MOUNT}) {
        char root_real[PATH_MAX];
        // The root is resolved too, so that both sides of the comparison are free of links. A root
        // that is absent, such as a stick not plugged in, is skipped.
        if (realpath(plat_product_path(root).c_str(), root_real) == nullptr) {
            continue;
        }
        // The slash stops a sibling from matching: with the root "/x/usr", "/x/usr2/a.xml" is
        // outside.
        std::string prefix = std::string(root_real) + "/";
        if (resolved.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

bool copy_file_atomic(const std::string& from, const std::string& to)
{
    FILE* in = fopen(from.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    // The lambda fills the output in blocks of 8192 bytes. fread returns 0 both at the end and on
    // an error, so ferror decides whether the copy counts as complete.
    bool ok = atomic_file_write_with(to, [in](int out) {
        char buf[8192];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), in)) > 0) {
            if (!plat_write_all(out, buf, n)) {
                return false;
            }
        }
        return ferror(in) == 0;
    });
    fclose(in);
    return ok;
}

// A trial parse only: the document is freed at once and nothing of it is kept.
bool parses(const std::string& path)
{
    xmlDocPtr doc = lib_xml_parse_file(path);
    if (doc == nullptr) {
        return false;
    }
    xmlFreeDoc(doc);
    return true;
}

struct load_req {
    int kind;
    const char* name;
    int result;
};

// Kind 0 selects the default settings, 1 the last ones and 2 a recalled file. Every kind ends with
// a trial parse of the target, so the refresh callback is handed only a file that could be parsed.
// RESULT_INVALID_PARAM stands for a bad kind or file, RESULT_REFUSED for a missing callback or one
// that returned non-zero.
void serve_load_settings(load_req& r)
{
    // Tested before anything else, so a recall without a registered callback leaves the user file
    // as it was.
    if (g_refresh == nullptr) {
        r.result = RESULT_REFUSED;
        return;
    }
    const char* target = nullptr;
    switch (r.kind) {
    case 0:
        target = VEK_FILE_DEFAULT_SETTINGS;
        break;
    case 1:
        target = VEK_FILE_SETTINGS;
        break;
    case 2: {
        std::string source;
        // The order matters: the source is checked and parsed before the copy, so a rejected file
        // never replaces the previous user settings.
        if (!recall_source_allowed(r.name, source) || !parses(source) ||
            !copy_file_atomic(source, plat_app_path(kUserSettings))) {
            LOG(ERROR) << "settings file refused: " << (r.name ? r.name : "(null)");
            r.result = RESULT_INVALID_PARAM;
            return;
        }
        // The copy went straight to disk, past the XML service, so the service has to read the
        // file again.
        dev_xml_reload_file(kUserSettings);
        target = kUserSettings;
        break;
    }
    default:
        r.result = RESULT_INVALID_PARAM;
        return;
    }
    if (!parses(plat_app_path(target))) {
        r.result = RESULT_INVALID_PARAM;
        return;
    }
    // The callback posts the load; a post that failed requested nothing.
    r.result = g_refresh(target) == 0 ? RESULT_OK : RESULT_REFUSED;
}

struct preset_req {
    int result;
};

void serve_preset(preset_req& r)
{
    std::string type = file_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Preset_Type:");
    // Only the exact text "Last" selects kind 1; any other text, or none, selects the defaults.
    load_req load{type == "Last" ? 1 : 0, nullptr, 0};
    // Called directly because this already runs in the device task: a synchronous request to the
    // same task would wait for itself.
    serve_load_settings(load);
    r.result = RESULT_OK;
}

struct selftest_req {
    int op;  // 0 register, 1 fetch
    int (*fn)();
};

// A fetch before any registration hands back null, which dev_if_run_selftest turns into -1.
void serve_selftest(selftest_req& r)
{
    if (r.op == 0) {
        g_selftest = r.fn;
    } else {
        r.fn = g_selftest;
    }
}

// A file to delete lies inside the application directory (or on the stick),
// is reached without "..", and is a regular file.
struct delete_req {
    const char* path;
    int result;
};

void serve_delete(delete_req& r)
{
    r.result = 0;
    if (r.path == nullptr) {
        return;
    }
    // The instrument's own files only: a relative path or one below the
    // install folder, mapped by the seam; a file of the configuration's
    // wave folders comes already inside the application directory.
    const std::string app = plat_app_dir();
    const std::string path = r.path;
    std::string full;
    // A path already below the application directory is taken as it is, since mapping it again
    // would change it. An absolute path outside both folders matches neither branch and leaves
    // full empty.
    if (path.compare(0, app.size(), app) == 0) {
        full = path;
    } else if (path[0] != '/' || path.compare(0, strlen(VEK_INSTALL_DIR), VEK_INSTALL_DIR) == 0) {
        full = plat_product_path(path);
    }
    // The path below the application directory; both the safety check and the partition test work
    // on this part.
    std::string rel = full.compare(0, app.size(), app) == 0 ? full.substr(app.size()) : std::string();
    if (!dev_xml_path_is_safe(rel.c_str())) {
        LOG(ERROR) << "delete refused: " << r.path;
        return;
    }
    file_store_wait(full);  // a write still waiting would bring the file back
    struct stat st;
    // lstat looks at a link itself, not at its target, so a symbolic link fails the regular-file
    // test. A file that is already gone counts as deleted: a second delete of the same path also
    // returns 1.
    if (lstat(full.c_str(), &st) != 0) {
        r.result = errno == ENOENT ? 1 : 0;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        LOG(ERROR) << "delete refused, not a file: " << r.path;
        return;
    }
    // The partition is made writable just for the unlink. The slash in the ten compared characters
    // keeps a name such as "firmdata01" from matching.
    bool data_partition = rel.compare(0, 10, "firmdata0/") == 0;
    if (data_partition) {
        firmdata_remount_rw();
    }
    // ENOENT is accepted here too, for a file that vanished after the lstat.
    r.result = (unlink(full.c_str()) == 0 || errno == ENOENT) ? 1 : 0;
    if (data_partition) {
        firmdata_remount_ro();
    }
}

// A folder to create lies inside the application directory, named by a
// relative path without "..".
struct mkdir_req {
    const char* path;
    int result;
};

bool is_dir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void serve_mkdir(mkdir_req& r)
{
    r.result = 0;
    if (!dev_xml_path_is_safe(r.path)) {
        LOG(ERROR) << "create folder refused: " << (r.path ? r.path : "(null)");
        return;
    }
    const std::string rel = r.path;
    // Creates the parents from the top: for "a/b/c" the loop makes "a" and "a/b", and the call
    // after it makes "a/b/c". Existing parents are passed over; after any other error the last
    // mkdir decides and logs.
    for (size_t end = rel.find('/'); end != std::string::npos; end = rel.find('/', end + 1)) {
        if (end > 0) {
            const std::string parent = plat_app_path(rel.substr(0, end));
            if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
                break;
            }
        }
    }
    const std::string full = plat_app_path(rel);
    if (mkdir(full.c_str(), 0755) != 0 && errno != EEXIST) {
        LOG(ERROR) << "create folder failed: " << full << ": " << strerror(errno);
    }
    // Asked of the file system because EEXIST also comes up when a plain file has that name, which
    // must not count as success.
    r.result = is_dir(full) ? 1 : 0;
}

struct gpib_req {
    int address;
    int result;
};

// write is 0, so this reads. The address stays 0 when the stored text is not a number.
void serve_gpib(gpib_req& r)
{
    gpib_addr_record_t rec{0, 0, 0};
    dev_sys_gpib_addr_rw(&rec);
    r.address = rec.address;
    r.result = rec.ok;
}

}  // namespace

using dev_sys_product_version_t = dev_request_t<info_req, serve_device_info>;
using dev_eth_is_support_t = dev_request_t<flag_req, serve_vxi11_support>;
using dev_sys_refresh_settings_t = dev_request_t<refresh_req, serve_register_refresh>;
using dev_sys_load_settings_file_t = dev_request_t<load_req, serve_load_settings>;
using dev_sys_preset_settings_t = dev_request_t<preset_req, serve_preset>;
using dev_sys_selftest_func_msg_t = dev_request_t<selftest_req, serve_selftest>;
using dev_file_delete_t = dev_request_t<delete_req, serve_delete>;
using dev_gpib_addr_t = dev_request_t<gpib_req, serve_gpib>;
using dev_file_create_dir_t = dev_request_t<mkdir_req, serve_mkdir>;

// dev_thread_entry runs this before its receive loop. Each call stores the message id that the
// matching call() waits for, so a service left out here can't be reached.
void dev_system_register_messages(message_receive_t& receiver)
{
    dev_sys_product_version_t::register_with(receiver);
    dev_eth_is_support_t::register_with(receiver);
    dev_sys_refresh_settings_t::register_with(receiver);
    dev_sys_load_settings_file_t::register_with(receiver);
    dev_sys_preset_settings_t::register_with(receiver);
    dev_sys_selftest_func_msg_t::register_with(receiver);
    dev_file_delete_t::register_with(receiver);
    dev_gpib_addr_t::register_with(receiver);
    dev_file_create_dir_t::register_with(receiver);
}

// Needs the service files open, which dev_module_init does first. The version items are not loaded
// here: they stay empty until dev_if_set_device_info publishes them.
void dev_system_init()
{
    // Count this start.
    int count = atoi(file_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Startup_Count:").c_str()) + 1;
    // A stored "41" becomes "42"; a missing count reads as 0 and becomes "1".
    dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Startup_Count:", std::to_string(count).c_str());

    std::lock_guard<std::mutex> guard(g_cache_lock);
    g_device_items[DEV_INFO_STARTUP_COUNT] = std::to_string(count);
    g_device_items[DEV_INFO_SERIAL_NUMBER] = file_text(VEK_FILE_FACTORY_SYSTEM_INFO, "device:Serial_Number:");
    g_device_items[DEV_INFO_PRODUCT_TYPE] = file_text(VEK_FILE_FACTORY_SYSTEM_INFO, "device:Product_Type:");
    g_glemma_items[DEV_INFO_USB_VID] = file_text(VEK_FILE_UPGRADE_INFO, "device:Usb_Vid:");
    g_glemma_items[DEV_INFO_USB_PID] = file_text(VEK_FILE_UPGRADE_INFO, "device:Usb_Pid:");
    g_glemma_items[DEV_INFO_MANUFACTURER] = file_text(VEK_FILE_UPGRADE_INFO, "device:Manufacturer:");
    ++g_identity_version;
}

// A caller keeps the number with the text it built and builds the text again once the number
// differs.
unsigned dev_if_identity_version()
{
    return g_identity_version.load();
}

void dev_if_set_info_retry_ms(unsigned ms)
{
    g_retry_ms = ms;
}

void dev_if_set_info_retry_wait(void (*wait)(unsigned ms))
{
    g_retry_wait = wait;
}

namespace {

// The items are read from the cache in the caller's task (publications
// replace cached values under its lock), so an identity query costs no
// request to the device task. An empty item is read once more after a
// short wait, then answered as it is.
bool read_cached(bool glemma, dev_info_record_t* rec)
{
    // Held for the lookup and the copy only, so a publication can get in while ask_item waits
    // between its two reads.
    std::lock_guard<std::mutex> guard(g_cache_lock);
    if (glemma) {
        auto it = g_glemma_items.find(rec->item);
        if (it == g_glemma_items.end()) {
            return false;
        }
        copy_value(rec, it->second);
        return true;
    }
    if (!known_device_item(rec->item)) {
        return false;
    }
    // Indexing adds an empty entry for a known item that was never published, and the caller gets
    // an empty value instead of a failure.
    copy_value(rec, g_device_items[rec->item]);
    return true;
}

int ask_item(bool glemma, dev_info_record_t* rec)
{
    if (rec == nullptr) {
        return 0;
    }
    // Works on a copy, so the caller's record is untouched when the item is unknown.
    dev_info_record_t copy = *rec;
    if (!read_cached(glemma, &copy)) {
        return 0;
    }
    if (copy.value[0] == '\0') {
        if (auto wait = g_retry_wait.load()) {
            wait(g_retry_ms);
        } else {
            // Milliseconds to microseconds: the default of 100 sleeps 100000.
            gos_usleep(g_retry_ms * 1000);
        }
        // The result needs no test: the first read already accepted this item, and entries are
        // never removed.
        read_cached(glemma, &copy);
    }
    *rec = copy;
    return 1;
}

}  // namespace

int dev_if_get_device_info(dev_info_record_t* rec)
{
    return ask_item(false, rec);
}

int dev_if_get_glemma_info(dev_info_record_t* rec)
{
    return ask_item(true, rec);
}

int dev_if_set_device_info(dev_info_record_t rec)
{
    // The address of the local parameter may travel in the request because call() returns only
    // after the service is done with it.
    info_req r{0, &rec, 0};
    dev_sys_product_version_t::call(r);
    return 1;
}

int dev_if_vxi11_unsupported()
{
    flag_req r{0};
    // A request that could not be sent answers 0, the same as supported.
    return dev_eth_is_support_t::call(r) ? r.value : 0;
}

int dev_if_register_refresh_settings(int (*fn)(const char* path), int arg)
{
    if (fn == nullptr) {
        return 0;
    }
    refresh_req r{fn, arg};
    return dev_sys_refresh_settings_t::call(r) ? 1 : 0;
}

int dev_if_load_settings_file(int kind, const char* name)
{
    // The name travels as a pointer, so the caller's text must stay unchanged until the call
    // returns.
    load_req r{kind, name, RESULT_REFUSED};
    return dev_sys_load_settings_file_t::call(r) ? r.result : RESULT_REFUSED;
}

int dev_if_preset_settings()
{
    preset_req r{0};
    dev_sys_preset_settings_t::call(r);
    return 1;
}

int dev_if_register_selftest(int (*fn)())
{
    if (fn == nullptr) {
        return 0;
    }
    selftest_req r{0, fn};
    return dev_sys_selftest_func_msg_t::call(r) ? 1 : 0;
}

int dev_if_run_selftest()
{
    selftest_req r{1, nullptr};
    // Only the pointer is fetched from the device task. A self-test running there could not use
    // the device services, since its requests would wait for the task it occupies.
    if (!dev_sys_selftest_func_msg_t::call(r) || r.fn == nullptr) {
        return -1;
    }
    return r.fn();  // in the caller's task, never inside the device task
}

int dev_if_delete_file(const char* path)
{
    delete_req r{path, 0};
    // A request that could not be sent returns 0, like a refused path.
    return dev_file_delete_t::call(r) ? r.result : 0;
}

int dev_if_create_dir(const char* path)
{
    mkdir_req r{path, 0};
    return dev_file_create_dir_t::call(r) ? r.result : 0;
}

// Stores the address when write is 1 and reads it for any other value. serve_gpib uses the read;
// ok tells whether it worked.
void dev_sys_gpib_addr_rw(gpib_addr_record_t* rec)
{
    if (rec == nullptr) {
        return;
    }
    // Works on the service's open document, so a later save of that file
    // keeps the address.
    std::lock_guard<std::recursive_mutex> guard(dev_xml_service_mutex());
    if (dev_xml_root_node(VEK_FILE_USER_SYSTEM_INFO) == nullptr) {
        rec->ok = 0;
        return;
    }
    if (rec->write == 1) {
        rec->ok = dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Sys_gpib:",
                                        std::to_string(rec->address).c_str());
        gos_sync();
        return;
    }
    std::string text = file_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Sys_gpib:");
    // The first read on a unit without an address stores "18" and returns 18, so the file and the
    // answer agree from then on.
    if (text.empty()) {
        text = "18";
        dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, "Device:Sys_gpib:", text.c_str());
    }
    int address = 0;
    // Text that does not start with a number leaves rec->address as the caller set it, and ok is
    // still 1.
    if (sscanf(text.c_str(), "%d", &address) == 1) {
        rec->address = address;
    }
    rec->ok = 1;
}

int dev_if_get_gpib_addr(int* address)
{
    gpib_req r{0, 0};
    // A null pointer is caught before any request is sent.
    if (address == nullptr || !dev_gpib_addr_t::call(r)) {
        return 0;
    }
    *address = r.address;
    return r.result;
}

// Read from the factory file on every call and in the caller's task; this item has no place in the
// cache.
std::string dev_sys_get_product_id()
{
    return file_text(VEK_FILE_FACTORY_SYSTEM_INFO, "device:Product_Id:");
}
