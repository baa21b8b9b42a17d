// The system language of the user system information: Device/Sys_language
// holds "English", "Chinese" or "Russian" (codes 0, 1, 2).
#include <string>

#include <glog/logging.h>

#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_xml_class.h"

namespace {

const char kLanguageKey[] = "Device:Sys_language:";
const char kDefaultLanguageKey[] = "device:Default_Language:";

// The index is the language code, so the order must match DEV_LANGUAGE_ENGLISH,
// DEV_LANGUAGE_CHINESE and DEV_LANGUAGE_RUSSIAN; storing and reading both rely on it.
const char* const kLanguageNames[] = {"English", "Chinese", "Russian"};
constexpr int kLanguageCount = 3;

// The answer reflects only the XML store; the sync runs either way and reports nothing.
bool store_language(const std::string& name)
{
    const bool ok = dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, kLanguageKey, name.c_str()) == 1;
    gos_sync();
    return ok;
}

// "English" 0, "Chinese" 1, "Russian" 2, any other text 0.
int language_code(const std::string& name)
{
    // The match is exact and case-sensitive: "Russian" gives 2, "russian" falls through to 0.
    for (int i = 0; i < kLanguageCount; ++i) {
        if (name == kLanguageNames[i]) {
            return i;
        }
    }
    return DEV_LANGUAGE_ENGLISH;
}

struct language_req {
    int op;  // 0 set, 1 get
    int language;
    int result;
};

void serve_language(language_req& r)
{
    if (r.op == 0) {
        // Checked before the code indexes kLanguageNames: 2 stores "Russian", 3 is refused and
        // leaves the file alone.
        if (r.language < 0 || r.language >= kLanguageCount) {
            LOG(ERROR) << "language refused: " << r.language;
            r.result = 0;
            return;
        }
        r.result = store_language(kLanguageNames[r.language]) ? 1 : 0;
        return;
    }
    std::string text;
    dev_xml_get_path_text(VEK_FILE_USER_SYSTEM_INFO, kLanguageKey, text);
    if (text.empty()) {
        // A unit without a choice yet speaks its customisation's language.
        if (!dev_xml_get_path_text(VEK_FILE_UPGRADE_INFO, kDefaultLanguageKey, text) || text.empty()) {
            text = kLanguageNames[DEV_LANGUAGE_ENGLISH];
        }
        // Once stored, the choice no longer follows the customisation. A failed store does not
        // fail the get, which still answers with the text found.
        store_language(text);
    }
    r.language = language_code(text);
    r.result = 1;
}

}  // namespace

using dev_sys_language_t = dev_request_t<language_req, serve_language>;

void dev_language_register_messages(message_receive_t& receiver)
{
    dev_sys_language_t::register_with(receiver);
}

int dev_if_set_language(int language)
{
    language_req r{0, language, 0};
    // The result counts only when the call went through, so 0 covers a refused code, a failed save
    // and a failed call alike.
    return dev_sys_language_t::call(r) ? r.result : 0;
}

int dev_if_get_language(int* language)
{
    language_req r{1, 0, 0};
    // Null is tested first, so no request goes out and no default gets stored; on 0 the caller's
    // variable keeps its value.
    if (language == nullptr || !dev_sys_language_t::call(r)) {
        return 0;
    }
    *language = r.language;
    return r.result;
}
