/*
 * Links a watcher thread to the protection hardware by way of the Config task. The watcher blocks
 * in the driver, and each edge goes out as a synchronous message whose handler comes back here to
 * switch outputs off. The on/off switch is held twice: the driver has the value that is read back,
 * while the XML node carries it to the next start, where init loads it. The pause hook is atomic,
 * so it can be replaced while the watcher runs.
 */
#include "cfg/instrument/overload/cfg_voltage_overload.h"

#include <atomic>
#include <cstring>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/overload/cfg_voltage_overload_msg.h"
#include "cfg/root/cfg_access.h"
#include "cfg/types/cfg_info.h"
#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"

namespace {

const char* const kFlagFile = VEK_FILE_USER_SYSTEM_INFO;

std::atomic<cfg_voltage_overload_pause_t> g_pause{nullptr};

void pause_ms(unsigned ms)
{
    // One load serves both the test and the call, so a hook cleared by another thread in between
    // cannot lead to a call through null.
    if (auto pause = g_pause.load()) {
        pause(ms);
    } else {
        gos_usleep(ms * 1000);
    }
}

// Device/Voltage_overload_flag of the flag file, created when missing;
// null when the file is not open in the XML service.
void* flag_node()
{
    void* root = dev_if_xml_get_root_node(kFlagFile);
    if (root == nullptr) {
        return nullptr;
    }
    void* device = dev_if_xml_get_child_node(root, "Device");
    if (device == nullptr) {
        device = dev_if_xml_create_child_node(kFlagFile, root, "Device");
    }
    // Creating the element can fail too, so the pointer is tested again before it serves as a
    // parent.
    if (device == nullptr) {
        return nullptr;
    }
    void* flag = dev_if_xml_get_child_node(device, "Voltage_overload_flag");
    if (flag == nullptr) {
        flag = dev_if_xml_create_child_node(kFlagFile, device, "Voltage_overload_flag");
    }
    // Still null when the element could neither be found nor created; both callers test for that.
    return flag;
}

int range_code(int ch)
{
    drv_if_t& drv = drv_if_t::get_instance();
    cfg_bswv_main_t* bswv = cfg_main_get_bswv(ch);
    unit_value_t amp{};
    unit_value_t offset{};
    bswv->get_amp(&amp);
    bswv->get_offset(&offset);
    // A DC wave has its level in the offset, so the amplitude is left out of its range; other
    // waves are ranged by amplitude and offset together.
    if (bswv->get_wave_type() == CFG_WAVE_DC) {
        return drv.get_dc_range_code(ch, offset.value);
    }
    double extra = 0;
    return drv.get_amp_range_code(amp.value, offset.value, extra);
}

}  // namespace

void cfg_voltage_overload_set_pause(cfg_voltage_overload_pause_t pause) { g_pause.store(pause); }

int voltage_overload_watch_once()
{
    if (drv_if_t::get_instance().wait_overload_event() == 1) {
        // The message is synchronous, so the next wait starts only after this send has returned.
        cfg_if_voltage_overload();
        return 1;
    }
    // Not an edge: the input is not open yet, or this was the event of its
    // opening. The pause keeps the loop from spinning.
    pause_ms(100);
    return 0;
}

void voltage_overload_task_main()
{
    for (;;) {
        voltage_overload_watch_once();
    }
}

void* voltage_overload_task_entry(void*)
{
    voltage_overload_task_main();
    return nullptr;
}

void cfg_voltage_overload_init()
{
    int codes[2] = {range_code(0), range_code(1)};
    drv_if_t& drv = drv_if_t::get_instance();
    drv.set_amp_range_code(0, codes[0]);
    drv.set_amp_range_code(1, codes[1]);
    // Comes last so that the detection windows of both channels are set before the protection is
    // armed.
    drv.set_overload_protect(cfg_voltage_overload_load_flag());
}

void cfg_voltage_overload_handle()
{
    int ch = 0;
    // ch names a channel only when the answer is 1; otherwise its initial 0 must not be taken for
    // the first channel, and both outputs go off.
    if (drv_if_t::get_instance().get_overload_channel(ch) == 1) {
        cfg_main_get_channel(ch)->set_ch_switch(0);
    } else {
        cfg_main_get_channel(0)->set_ch_switch(0);
        cfg_main_get_channel(1)->set_ch_switch(0);
    }
    cfg_main_send_info(CFG_INFO_OVERLOAD, 0, 0);
}

void cfg_voltage_overload_set_switch_flag(int flag)
{
    // The driver comes first, so the switch takes effect even when the file cannot be written. It
    // receives the flag unchanged: 5 reaches the driver as 5 but is saved as "1".
    drv_if_t::get_instance().set_overload_protect(flag);
    cfg_voltage_overload_save_flag(flag);
}

int cfg_voltage_overload_get_switch_flag() { return drv_if_t::get_instance().get_overload_protect(); }

void cfg_voltage_overload_save_flag(int flag)
{
    void* node = flag_node();
    if (node == nullptr) {
        LOG(WARNING) << "protection flag not saved: " << kFlagFile << " not open";
        return;
    }
    if (dev_if_xml_set_node_content(kFlagFile, node, flag != 0 ? "1" : "0") != 1) {
        LOG(ERROR) << "protection flag not saved to " << kFlagFile;
    }
    gos_sync();
}

int cfg_voltage_overload_load_flag()
{
    void* node = flag_node();
    if (node == nullptr) {
        return 1;
    }
    char* text = dev_if_xml_get_node_content(node);
    if (text == nullptr) {
        return 1;  // no text to compare: on
    }
    // Only an exact "0" turns the protection off; "00" or "off" load as 1, so a damaged text
    // leaves it on. The comparison has to come before the text is freed.
    int flag = std::strcmp(text, "0") == 0 ? 0 : 1;
    dev_if_xml_free_node_content(text);
    return flag;
}
