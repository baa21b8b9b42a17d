// The touch calibration of the user system information: Device/Touch_Adjust
// with xMin, xMax, yMin and yMax as decimal text; and whether the unit has
// a touch panel, device/Support_Touch_Flag of the customisation.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_types.h"
#include "dev/dev_xml_class.h"

namespace {

// The index ties each path to the field at the same place in kFields, so both lists must change
// together.
const char* const kKeys[] = {"Device:Touch_Adjust:xMin:", "Device:Touch_Adjust:xMax:", "Device:Touch_Adjust:yMin:",
                             "Device:Touch_Adjust:yMax:"};

// The four raw fields, in the order of kKeys.
int32_t ui_touch_adjust_record_t::* const kFields[] = {&ui_touch_adjust_record_t::xMin, &ui_touch_adjust_record_t::xMax,
                                                       &ui_touch_adjust_record_t::yMin, &ui_touch_adjust_record_t::yMax};

// A whole decimal number, optionally signed, and nothing else.
bool parse_int(const std::string& text, int32_t* value)
{
    // Needed because strtol leaves end at the terminator for an empty text, which would then pass
    // as 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long v = strtol(text.c_str(), &end, 10);
    // end must have reached the terminator: "12a" stops at the "a" and is refused.
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

struct touch_adjust_req {
    ui_touch_adjust_record_t* rec;
};

void serve_touch_adjust(touch_adjust_req& r)
{
    ui_touch_adjust_record_t& rec = *r.rec;
    if (rec.operation == 1) {
        // Saves are held over the four changes so that the file is not saved with some limits new
        // and others old.
        dev_xml_hold_saves(VEK_FILE_USER_SYSTEM_INFO);
        bool ok = true;
        for (int i = 0; i < 4; ++i) {
            // The set stands before "&& ok", so a failure does not keep the remaining limits from
            // being written.
            ok = dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, kKeys[i], std::to_string(rec.*kFields[i]).c_str()) == 1 &&
                 ok;
        }
        // Also placed first, because the hold has to be released even when a set failed.
        ok = dev_xml_release_saves(VEK_FILE_USER_SYSTEM_INFO) == 1 && ok;
        gos_sync();
        rec.result = ok ? 1 : 0;
        return;
    }
    // Values are gathered here first; the record changes only when all four could be read, so it
    // never mixes stored and old limits.
    int32_t read[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        all = dev_xml_get_path_text(VEK_FILE_USER_SYSTEM_INFO, kKeys[i], text) && parse_int(text, &read[i]) && all;
    }
    if (all) {
        for (int i = 0; i < 4; ++i) {
            rec.*kFields[i] = read[i];
        }
    }
    rec.result = all ? 1 : 0;
}

struct touch_support_req {
    int unsupported;
};

void serve_touch_support(touch_support_req& r)
{
    std::string flag;
    // Only the exact text "1" means a touch panel. A missing flag counts as unsupported, the
    // reverse of the VXI11 flag.
    r.unsupported = dev_xml_get_path_text(VEK_FILE_UPGRADE_INFO, "device:Support_Touch_Flag:", flag) && flag == "1" ? 0 : 1;
}

}  // namespace

using dev_sys_touch_adjust_t = dev_request_t<touch_adjust_req, serve_touch_adjust>;
using dev_sys_touch_support_t = dev_request_t<touch_support_req, serve_touch_support>;

void dev_touch_adjust_register_messages(message_receive_t& receiver)
{
    dev_sys_touch_adjust_t::register_with(receiver);
    dev_sys_touch_support_t::register_with(receiver);
}

namespace {

// The device task works on the caller's own record, which must stay valid until the call returns.
// Operation 1 stores, 0 reads.
int touch_adjust_call(ui_touch_adjust_record_t* rec, int operation)
{
    if (rec == nullptr) {
        return 0;
    }
    rec->operation = operation;
    rec->result = 0;
    touch_adjust_req r{rec};
    return dev_sys_touch_adjust_t::call(r) ? rec->result : 0;
}

}  // namespace

int dev_if_get_touch_adjust(ui_touch_adjust_record_t* rec) { return touch_adjust_call(rec, 0); }

int dev_if_set_touch_adjust(ui_touch_adjust_record_t* rec) { return touch_adjust_call(rec, 1); }

int dev_if_touch_adjust_unsupported()
{
    touch_support_req r{1};
    // Without an answer the panel is reported as unsupported.
    return dev_sys_touch_support_t::call(r) ? r.unsupported : 1;
}
