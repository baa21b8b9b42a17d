/*
 * Finds the samples or the driver index of a wave by its name. The cfg_if_ functions pack pointers
 * to the caller's data into a record and send it as a request; the message classes unpack the
 * record and write the answer through those pointers. A name containing '/' goes to the file
 * reader, which accepts only plain names directly in the user wave folder, and other names go
 * through the map to the driver. Both message classes have to be registered with the receiver
 * before requests can reach them.
 */
#include "cfg/channel/arb/cfg_build_in_wave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glog/logging.h>

#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/file_store.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "drv/drv_if.h"
#include "drv/wave/drv_wave_gen.h"
#include "platform/plat.h"

std::string cfg_user_wave_dir() { return plat_app_path("usr/usr/"); }

bool cfg_is_plain_wave_name(const std::string& name)
{
    // The length counts bytes, not characters, and ".." is refused anywhere in the name, so
    // "a..bin" fails too.
    if (name.empty() || name.size() > 64 || name.find("..") != std::string::npos) {
        return false;
    }
    // Read as unsigned char, because a signed byte above 0x7f would be negative and fail the
    // control character test.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool cfg_is_user_wave_path(const std::string& path)
{
    const std::string dir = cfg_user_wave_dir();
    // A path shorter than the folder name simply compares unequal, so the substr below stays in
    // range. The folder path alone leaves an empty name, which is refused.
    if (path.compare(0, dir.size(), dir) != 0) {
        return false;
    }
    return cfg_is_plain_wave_name(path.substr(dir.size()));
}

cfg_build_in_wave_map_t::cfg_build_in_wave_map_t()
{
    for (int n = 0; n < DRV_CATALOGUE_SIZE; ++n) {
        map["M" + std::to_string(n)] = drv_catalogue_index(n);
    }
}

int cfg_build_in_wave_map_t::get_wave_data(const std::string& name, std::vector<int16_t>* samples)
{
    // Uses find because operator[] would add an unknown name to the map.
    auto it = map.find(name);
    if (it != map.end()) {
        drv_if_t::get_instance().get_wave_data(it->second, samples, 0);
    }
    return 0;
}

int cfg_build_in_wave_map_t::get_index(const std::string& name) const
{
    auto it = map.find(name);
    // 0 can stand for an unknown name because the mapped indexes start at 2.
    return it == map.end() ? 0 : it->second;
}

int cfg_get_user_define_wave(const std::string& path, std::vector<int16_t>* samples)
{
    if (samples == nullptr || !cfg_is_user_wave_path(path)) {
        LOG(WARNING) << "cfg_get_user_define_wave: refused " << path;
        return RESULT_INVALID_PARAM;
    }
    file_store_wait(path);  // an upload still being written is read whole
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG(WARNING) << "cfg_get_user_define_wave: cannot open " << path;
        return RESULT_INVALID_PARAM;
    }
    struct stat st {};
    // Halving drops an odd last byte: 16777217 bytes still count as 8388608 samples and pass,
    // 16777218 do not.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size / 2 > static_cast<off_t>(CFG_USER_WAVE_MAX_SAMPLES)) {
        ::close(fd);
        LOG(WARNING) << "cfg_get_user_define_wave: not loadable " << path;
        return RESULT_INVALID_PARAM;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated from the position reached.
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    samples->resize(got / 2);
    for (size_t i = 0; i < got / 2; ++i) {
        // Low byte first: 0x34 0x12 becomes 0x1234, and 0xff 0xff becomes -1.
        samples->at(i) = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return RESULT_OK;
}

namespace {

CFG_MSG_ID_DEFINE(cfg_build_in_wave_msg)
class cfg_build_in_wave_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override
    {
        auto* rec = r->value.get_ptr<cfg_build_in_wave_record_t>();
        if (rec == nullptr || rec->name == nullptr || rec->samples == nullptr) {
            return RESULT_NULL_POINTER;
        }
        // A path into the user wave folder is a user wave file; anything
        // else is looked up among the built-in names.
        if (rec->name->find('/') != std::string::npos) {
            cfg_get_user_define_wave(*rec->name, rec->samples);
        } else {
            cfg_main_get_build_in_wave()->get_wave_data(*rec->name, rec->samples);
        }
        // Tells only that the record was complete; a refused path or an unknown name shows as
        // unchanged samples.
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_build_in_wave_index_msg)
class cfg_build_in_wave_index_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override
    {
        auto* rec = r->value.get_ptr<cfg_build_in_wave_index_record_t>();
        if (rec == nullptr || rec->name == nullptr || rec->index == nullptr) {
            return RESULT_NULL_POINTER;
        }
        *rec->index = cfg_main_get_build_in_wave()->get_index(*rec->name);
        return RESULT_OK;
    }
};

}  // namespace

void cfg_build_in_wave_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_build_in_wave_msg_t>(receiver, cfg_build_in_wave_msg_store_id);
    cfg_register_single<cfg_build_in_wave_index_msg_t>(receiver, cfg_build_in_wave_index_msg_store_id);
}

int cfg_if_get_build_in_wave(const std::string& name, std::vector<int16_t>* samples)
{
    // The record needs a pointer to a non-const string, hence the copy; samples is passed on as
    // the caller's own vector.
    std::string copy = name;
    cfg_build_in_wave_record_t rec{&copy, samples};
    return cfg_if_get_into(cfg_build_in_wave_msg_wait_id, &rec, 0);
}

int cfg_if_get_build_in_wave_index(const std::string& name, int* index)
{
    std::string copy = name;
    cfg_build_in_wave_index_record_t rec{&copy, index};
    return cfg_if_get_into(cfg_build_in_wave_index_msg_wait_id, &rec, 0);
}
