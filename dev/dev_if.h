// Client functions of the device services. Each sends a request to the
// "dev_thread" task and waits for its answer.
#pragma once

#include <stdint.h>

#include <string>

#include "core/message.h"

// Task entry points.
int dev_module_init(int module_id);
void* dev_thread_entry(void*);
void dev_register_all_messages(message_receive_t& receiver);
// A service of another module that runs in the device task registers its
// messages through a registrar; main.cpp installs them before the tasks
// start (once each), and the device task calls each after its own
// registrations.
using dev_message_registrar_fn = void (*)(message_receive_t& receiver);
void dev_if_add_message_registrar(dev_message_registrar_fn fn);
// Accepts another sender module in the device task (a direct call).
void dev_if_add_source_module(int module_id);

// XML file service. Paths are relative to the application directory; node
// handles are opaque and stay valid for the life of the process.
int dev_if_xml_init_file(const char* rel_path, const char* root_name);
void* dev_if_xml_get_root_node(const char* rel_path);
void* dev_if_xml_get_child_node(void* node, const char* name);
void* dev_if_xml_create_child_node(const char* rel_path, void* parent, const char* name);
char* dev_if_xml_get_node_content(void* node);
int dev_if_xml_set_node_content(const char* rel_path, void* node, const char* text);
int dev_if_xml_free_node_content(char* text);
// Opens a settings file as dev_if_xml_init_file does, but a document whose
// root element has another name counts as unreadable. 1, 2 when a file that
// was there could not be read and was kept aside as ".bad" (the file now
// holds an empty document), 0 refused.
int dev_if_xml_init_settings_file(const char* rel_path, const char* root_name);
// Brackets many changes of one file: between them the service keeps the
// changes in the open document, and the end writes the file once (one
// temporary file, one rename). The end answers 1 when the file was saved
// or nothing changed, 0 when the save failed.
int dev_if_xml_begin_update(const char* rel_path);
int dev_if_xml_end_update(const char* rel_path);

struct dev_info_record_t;
struct gpib_addr_record_t;
struct ui_touch_adjust_record_t;

// Device-information items (software and FPGA versions, serial number,
// start-up count, product type, series name) and customisation items (USB
// ids, manufacturer). The service reads them once at start and keeps them;
// a get asks once more after a short wait when the item is still empty,
// then answers what it has. 1, or 0 for an unknown item or no service.
int dev_if_get_device_info(dev_info_record_t* rec);
int dev_if_set_device_info(dev_info_record_t rec);
int dev_if_get_glemma_info(dev_info_record_t* rec);
// A count that changes whenever an identity item changes, so a text built
// from the items is rebuilt only then.
unsigned dev_if_identity_version();
// The wait before the one retry of an empty item (100 ms), and the
// function that waits it (a sleep when none is set); for tests.
void dev_if_set_info_retry_ms(unsigned ms);
void dev_if_set_info_retry_wait(void (*wait)(unsigned ms));

// 1 when the unit's customisation turns VXI-11 off, else 0.
int dev_if_vxi11_unsupported();

// Settings files. The configuration registers the function the service
// calls with the path of a settings file to load (it posts the load and
// answers 0 when the post went out); a load answers 1 when the load was
// requested, -13 for an unknown kind or a bad, missing or unparsable file,
// -12 when nothing is registered or the function could not post the load.
int dev_if_register_refresh_settings(int (*fn)(const char* path), int arg);
int dev_if_load_settings_file(int kind, const char* name);
int dev_if_preset_settings();

// The power-on choice, Device/Power_On of the user system information.
enum {
    DEV_POWER_ON_DEFAULT = 0,
    DEV_POWER_ON_LAST = 1,
    DEV_POWER_ON_USER = 2,
};
// The size of the buffer dev_if_get_power_on_file fills.
constexpr int DEV_POWER_ON_FILE_SIZE = 200;
// Stores the type ("Default", "Last", "User") and flushes the file: 1, or 0
// for a type outside 0 to 2 or a failed save.
int dev_if_set_power_on_type(int type);
// Reads the type ("Default" 0, "Last" 1, any other text 2; a missing
// element is created with "Default"): 1, or 0 without the service.
int dev_if_get_power_on_type(int* type);
// Calls fn at once, in the caller's task, with the defaults file's path;
// nothing for a null fn.
void dev_if_use_default_settings_file(void (*fn)(const char* path));
// Fills the buffer (DEV_POWER_ON_FILE_SIZE bytes) with the settings file
// the stored type names: the defaults file, the current settings file or
// the user file; a Last or User choice whose file is missing is set back to
// Default. 1 when a file was named, 0 (buffer untouched) when not even the
// defaults file exists.
int dev_if_get_power_on_file(char* buffer);

// The system language, Device/Sys_language of the user system information.
enum {
    DEV_LANGUAGE_ENGLISH = 0,
    DEV_LANGUAGE_CHINESE = 1,
    DEV_LANGUAGE_RUSSIAN = 2,
};
// Stores "English", "Chinese" or "Russian" and flushes the file: 1, or 0
// for another code or a failed save.
int dev_if_set_language(int language);
// Reads the stored language ("English" 0, "Chinese" 1, "Russian" 2, any
// other text 0); an empty value is first filled from the customisation's
// default language ("English" without one). 1, or 0 without the service.
int dev_if_get_language(int* language);

// The screenshot description the UI hands over once its frame buffer is
// up: screen width and height in pixels, bits a pixel (24), bytes a pixel
// in memory (4), the frame buffer's and the back buffer's addresses, and
// width x height x 24. All zero until the UI has set it.
struct dev_lcd_info_t {
    uint32_t width = 0, height = 0, bits_per_pixel = 0, bytes_per_pixel = 0;
    uintptr_t frame_buffer = 0, back_buffer = 0;
    uint32_t size = 0;
};
void dev_if_set_lcd_info(const dev_lcd_info_t* info);
dev_lcd_info_t dev_if_get_lcd_info();

// The USB-stick and LAN watcher, the "DEV_INTERPRETER" task: every 500 ms
// it checks whether a stick is present (the stick folder exists) and
// whether eth0 has its carrier, and calls the alert function with each
// change: (0, 1) a stick inserted, (0, 0) removed, (1, 1) link up, (1, 0)
// link down. The first report of each is the state at the first check
// once an alert function is there. The function only posts.
using dev_alert_fn = void (*)(int kind, int state);
void dev_if_register_alert_func(dev_alert_fn fn);
// Index 0: 1 while a stick is present; 1: 1 while the link is up, as the
// watcher last saw them; -13 for another index.
int dev_if_get_status(int index);
// The watcher's task; never returns.
void* dev_interpreter_task_main(void* arg);

// The front panel's virtual-key function (key, state), kept for a remote
// front-panel command of the device services; none calls it in this build.
using dev_virtual_key_fn = int (*)(int key, int state);
void dev_scpi_register_virtual_key(dev_virtual_key_fn fn);
dev_virtual_key_fn dev_scpi_get_virtual_key();

// Stand-in until the LAN service is built: the current address, gateway
// and subnet mask of an interface (1 is eth0) as four octets; each answers
// 0 (not read) and leaves the octets unchanged.
int dev_if_get_ip_address(int interface, int octets[4]);
int dev_if_get_gateway(int interface, int octets[4]);
int dev_if_get_subnet_mask(int interface, int octets[4]);

// The touch calibration, Device/Touch_Adjust (xMin, xMax, yMin, yMax) of
// the user system information. The get fills the four raw fields and sets
// the result to 1 when all four are stored as whole numbers, else 0; the
// set stores them and sets the result to 1 when the file was saved. Both
// answer the record's result (0 without the service or a record).
int dev_if_get_touch_adjust(ui_touch_adjust_record_t* rec);
int dev_if_set_touch_adjust(ui_touch_adjust_record_t* rec);
// 0 when the customisation sets device/Support_Touch_Flag to 1, else 1.
int dev_if_touch_adjust_unsupported();

// The self-test "*TST?" runs: registered once, run in the caller's task.
int dev_if_register_selftest(int (*fn)());
int dev_if_run_selftest();

// Upgrades. The configuration hands over the two runners (firmware first),
// called in this task once a verified package is unpacked; a runner's 1 is
// a successful update. 1.
using dev_upgrade_runner_fn = int16_t (*)(int);
int dev_if_register_upgrade_funcs(dev_upgrade_runner_fn firmware, dev_upgrade_runner_fn configuration);
// The progress hook the device task reports upgrades through: fraction 0.0
// to 1.0, state 1 in progress, -1 a step failed. 1.
int dev_if_register_upgrade_progress(void (*hook)(float fraction, int state));
// Starts the upgrade from a package file (".ads" firmware, ".cfg"
// configuration) in the local store or on the USB stick and returns at
// once: 1 when the request was posted, 0 otherwise. The device task copies
// the package to a fixed internal name, verifies its detached signature
// ("<package>.sig") against the trusted keys, its checksum, deciphers and
// unpacks it into the upgrade folder, refusing absolute names, "..", links
// and devices, and only then runs the runner. A refused package reports
// -1 with nothing unpacked or run. Flag 1 deletes the package afterwards.
int dev_if_usb_upgrade_firmware(const char* path, int flag);
// Writes the unpacked "logo.bin" of an upgrade to the logo partition: 1
// written, 0 when there is none or it is larger than the partition. A
// direct call: the configuration runner calls it inside the device task.
int dev_if_update_logo();

// Removes a file inside the application directory or the USB stick; a
// missing file is no error. 1 when the file is gone, 0 otherwise.
int dev_if_delete_file(const char* path);
// Creates a folder of the application directory, its parents included,
// with mkdir(2); an absolute path or one through ".." is refused. 1 when
// the folder exists afterwards, 0 otherwise.
int dev_if_create_dir(const char* path);

// The GPIB address: a direct read or write of Device/Sys_gpib ("18" when
// empty), and the same read as a request to the device task.
void dev_sys_gpib_addr_rw(gpib_addr_record_t* rec);
int dev_if_get_gpib_addr(int* address);

// The product id of the unit (device/Product_Id of the system information),
// read directly; "" when missing.
std::string dev_sys_get_product_id();


// Set-up of the system-information part of the service (at task set-up).
void dev_system_init();
void dev_system_register_messages(message_receive_t& receiver);
void dev_power_on_register_messages(message_receive_t& receiver);
void dev_language_register_messages(message_receive_t& receiver);
void dev_touch_adjust_register_messages(message_receive_t& receiver);
void dev_upgrade_register_messages(message_receive_t& receiver);
