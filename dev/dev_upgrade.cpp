// Upgrades of the device task: the runners and the progress hook handed
// over by the configuration, the start-up logo, and the upgrade from a
// package file.
//
// A package is a ustar archive, enciphered with the upgrade cipher, followed
// by a 4-byte little-endian checksum field over the enciphered bytes (their
// byte sum plus the field is 0 modulo 2^32). Beside it, "<package>.sig"
// holds the raw 64-byte Ed25519 signature of the whole package file. The
// package is taken only when the signature verifies against one of the
// public keys of the trusted-keys file.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glog/logging.h>
#include <openssl/evp.h>

#include "core/atomic_file.h"
#include "core/crc_lib.h"
#include "core/des_cipher.h"
#include "core/hex_digit.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"
#include "platform/vek_paths.h"

namespace {

// extract() empties this folder before it unpacks, and a finished upgrade leaves the unpacked
// files here, so nothing stored in it outlives the next unpacking.
const char kUpgradeDir[] = VEK_INSTALL_DIR "usr/usr/upgrade";
// Lies inside kUpgradeDir, so extract() removes an old logo and a package can bring a new one for
// dev_if_update_logo() to write.
const char kLogo[] = VEK_INSTALL_DIR "usr/usr/upgrade/logo.bin";
// The fixed internal name the package is copied to before it is read.
const char kPackageCopy[] = "usr/usr/upgrade_package.bin";
// Read again for each package, so a changed key list counts from the next upgrade on. If the file
// is absent or holds no usable key, no signature can verify and every package is refused.
const char kTrustedKeys[] = "firmdata0/upgrade_keys.txt";
// The script each runner runs from the top of the unpacked package.
const char kFirmwareScript[] = "update.sh";
const char kConfigurationScript[] = "update_cfg.sh";
// Bounds both the internal copy and the memory used: upgrade() holds the enciphered package and
// the deciphered archive at the same time, so up to about twice this size.
constexpr size_t kMaxPackageSize = 256u * 1024 * 1024;
constexpr size_t kSignatureSize = 64;
constexpr size_t kPublicKeySize = 32;
constexpr size_t kChecksumSize = 4;
constexpr size_t kTarBlock = 512;

// Both runners start as null, and upgrade() refuses a package whose kind has none. They are atomic
// because they can be set in one task while another loads them.
std::atomic<dev_upgrade_runner_fn> g_firmware{nullptr};
std::atomic<dev_upgrade_runner_fn> g_configuration{nullptr};
// The progress hook is the front panel's (platform/ui_hooks.h).
void report(float fraction, int state)
{
    // The hook is taken into a local first, so the pointer that is tested is also the one called.
    // Without a hook the progress is dropped.
    if (auto hook = ui_hooks().progress) {
        hook(fraction, state);
    }
}

// Reads the whole file into out, or returns false when it cannot be opened or is larger than
// limit; a file of exactly limit bytes is taken.
bool read_file(const std::string& path, size_t limit, std::vector<unsigned char>* out)
{
    // Opening at the end makes tellg() give the file size, so the limit is checked before any
    // memory is reserved for the content.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > limit) {
        return false;
    }
    out->resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file is a success with an empty vector. A read that delivers fewer bytes than the
    // measured size fails.
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), size));
}

// Expects real to be resolved already; the root is resolved here, so links in the root's own path
// do not spoil the comparison. A root that does not exist, such as an absent mount folder,
// contains nothing.
bool inside(const std::string& real, const std::string& root_path)
{
    char root[PATH_MAX];
    if (realpath(root_path.c_str(), root) == nullptr) {
        return false;
    }
    // The trailing slash keeps siblings out: with the root "/a/usr", the file "/a/usr2/p.ads" does
    // not start with "/a/usr/".
    const std::string prefix = std::string(root) + "/";
    return real.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// ---- signature --------------------------------------------------------------

// The public keys of the trusted-keys file: one key a line in hex; blank
// lines and lines starting with '#' are skipped, other lines are logged.
std::vector<std::vector<unsigned char>> trusted_keys()
{
    std::vector<std::vector<unsigned char>> keys;
    std::ifstream in(plat_app_path(kTrustedKeys));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        line = line.substr(start);
        std::vector<unsigned char> key;
        // A key is exactly 64 hex characters for 32 bytes, so a note after the key on the same
        // line makes the line invalid. Each pair gives one byte: "3f" becomes 3 * 16 + 15 = 63.
        bool ok = line.size() == 2 * kPublicKeySize;
        for (size_t i = 0; ok && i < line.size(); i += 2) {
            const int hi = hex_digit_value(line[i]);
            const int lo = hex_digit_value(line[i + 1]);
            ok = hi >= 0 && lo >= 0;
            key.push_back(static_cast<unsigned char>(hi * 16 + lo));
        }
        // After a bad digit the last byte pushed is meaningless, so the key is kept only while ok
        // is still true.
        if (ok) {
            keys.push_back(key);
        } else {
            LOG(ERROR) << kTrustedKeys << ": a line that is not a public key is skipped";
        }
    }
    return keys;
}

// Ed25519 hashes internally, so the digest argument stays null and the whole message goes through
// the one-shot EVP_DigestVerify rather than update calls.
bool verifies(const std::vector<unsigned char>& key, const std::vector<unsigned char>& data,
              const std::vector<unsigned char>& signature)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        return false;
    }
    // Only 1 means a valid signature; 0 is a mismatch and a negative value an error, so a plain
    // non-zero test would accept errors.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

// One matching key is enough, so several keys can be valid side by side. The length is checked
// first because read_file() limits only the maximum and lets a shorter signature through.
bool signed_by_trusted_key(const std::vector<unsigned char>& data, const std::vector<unsigned char>& signature)
{
    if (signature.size() != kSignatureSize) {
        return false;
    }
    for (const std::vector<unsigned char>& key : trusted_keys()) {
        if (verifies(key, data, signature)) {
            return true;
        }
    }
    return false;
}

// ---- archive ----------------------------------------------------------------

struct tar_entry_t {
    std::string name;  // relative, without "." components
    bool directory;
    bool executable;
    // Offset and size point into the deciphered archive, so the entry is useful only together with
    // the same buffer. list_archive() has checked that the range lies inside it.
    size_t offset;
    size_t size;
};

// Parses a tar number: optional leading spaces, octal digits, then only spaces or NULs up to the
// field's end. "0000644" gives 6 * 64 + 4 * 8 + 4 = 420. A field without a digit is refused, not
// read as 0.
bool octal_field(const unsigned char* field, size_t len, size_t* value)
{
    size_t v = 0;
    size_t i = 0;
    while (i < len && field[i] == ' ') {
        ++i;
    }
    bool any = false;
    for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Tested before the multiplication by 8, which would otherwise drop the top bits and turn
        // a huge number into a small one.
        if (v > (SIZE_MAX >> 3)) {
            return false;
        }
        v = v * 8 + static_cast<size_t>(field[i] - '0');
        any = true;
    }
    for (; i < len; ++i) {
        if (field[i] != ' ' && field[i] != '\0') {
            return false;
        }
    }
    *value = v;
    return any;
}

// A tar text field that fills its whole width has no terminating NUL, so the length is bounded by
// the field and not by strlen.
std::string text_field(const unsigned char* field, size_t len)
{
    return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), len));
}

// A plain relative name: not absolute, no ".." component, no empty result.
bool plain_name(const std::string& raw, std::string* name)
{
    if (raw.empty() || raw[0] == '/') {
        return false;
    }
    std::string out;
    size_t pos = 0;
    // The bound includes raw.size() so that the last component is handled too; the step past its
    // end then stops the loop. "./a//b/" yields "a/b", while "./" has no component left and is
    // refused.
    while (pos <= raw.size()) {
        size_t slash = raw.find('/', pos);
        if (slash == std::string::npos) {
            slash = raw.size();
        }
        const std::string part = raw.substr(pos, slash - pos);
        // Compared as a whole component, so a name such as "a..b" is still accepted.
        if (part == "..") {
            return false;
        }
        if (!part.empty() && part != ".") {
            out += out.empty() ? part : "/" + part;
        }
        pos = slash + 1;
    }
    *name = out;
    return !out.empty();
}

// Reads every entry of the archive without writing anything. Only regular
// files and folders with plain names are taken; a link, a device, a fifo,
// an extended header or a bad header refuses the whole archive.
bool list_archive(const std::vector<unsigned char>& tar, std::vector<tar_entry_t>* entries)
{
    size_t at = 0;
    while (at + kTarBlock <= tar.size()) {
        const unsigned char* h = tar.data() + at;
        bool zero = true;
        for (size_t i = 0; i < kTarBlock && zero; ++i) {
            zero = h[i] == 0;
        }
        // The first all-zero block ends the list and whatever follows is ignored. An archive that
        // starts with one gives an empty list, which upgrade() later refuses for lack of a script.
        if (zero) {
            return true;
        }
        size_t stored = 0;
        unsigned sum = 0;
        for (size_t i = 0; i < kTarBlock; ++i) {
            // The header checksum is defined with its own eight bytes, 148 to 155, counted as
            // spaces, so they must be replaced while summing or no valid header would match.
            sum += (i >= 148 && i < 156) ? ' ' : h[i];
        }
        if (!octal_field(h + 148, 8, &stored) || stored != sum) {
            LOG(ERROR) << "upgrade package: bad archive header";
            return false;
        }
        const char type = static_cast<char>(h[156]);
        std::string raw = text_field(h, 100);
        const std::string prefix = text_field(h + 345, 155);
        // The prefix is joined before the name is checked, so plain_name() judges the full path
        // and a ".." in either part is caught.
        if (std::memcmp(h + 257, "ustar", 5) == 0 && !prefix.empty()) {
            raw = prefix + "/" + raw;
        }
        size_t size = 0;
        size_t mode = 0;
        if (!octal_field(h + 124, 12, &size) || !octal_field(h + 100, 8, &mode)) {
            LOG(ERROR) << "upgrade package: bad archive header";
            return false;
        }
        tar_entry_t e;
        if (!plain_name(raw, &e.name)) {
            LOG(ERROR) << "upgrade package: an entry name that is absolute or leaves the folder";
            return false;
        }
        // '0' and NUL both mark a regular file, '5' a folder.
        if (type != '0' && type != '\0' && type != '5') {
            LOG(ERROR) << "upgrade package: an entry that is not a file or a folder (type " << type << ")";
            return false;
        }
        e.directory = type == '5';
        e.executable = (mode & 0111) != 0;
        e.offset = at + kTarBlock;
        // A folder has no data blocks, so a size in its header must not move the position of the
        // next header.
        e.size = e.directory ? 0 : size;
        // File data is padded to whole blocks. A 700-byte file whose header is at 0 has its data
        // at 512, takes (700 + 511) / 512 * 512 = 1024 bytes, and the next header is at 1536.
        const size_t padded = (e.size + kTarBlock - 1) / kTarBlock * kTarBlock;
        // The offset is compared first, so the subtraction cannot wrap below zero.
        if (e.offset > tar.size() || padded > tar.size() - e.offset) {
            LOG(ERROR) << "upgrade package: an entry runs past the archive";
            return false;
        }
        entries->push_back(e);
        at = e.offset + padded;
    }
    // Running out of blocks without meeting a zero block counts as a truncated archive, even if
    // the entries read so far were good.
    LOG(ERROR) << "upgrade package: the archive has no end";
    return false;
}

// Works as far as it can and reports nothing; a path that does not exist is simply done.
void remove_tree(const std::string& path)
{
    struct stat st;
    // lstat looks at a link itself, so a link to a folder is unlinked and the folder it points to
    // keeps its content.
    if (::lstat(path.c_str(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = ::opendir(path.c_str())) {
            // The names are collected and the folder closed before anything is deleted: the
            // listing is not disturbed by the removals, and the recursion does not hold one open
            // descriptor per level.
            std::vector<std::string> names;
            while (struct dirent* de = ::readdir(d)) {
                const std::string n = de->d_name;
                if (n != "." && n != "..") {
                    names.push_back(n);
                }
            }
            ::closedir(d);
            for (const std::string& n : names) {
                remove_tree(path + "/" + n);
            }
        }
        ::rmdir(path.c_str());
        return;
    }
    ::unlink(path.c_str());
}

// Relies on list_archive() for plain names and valid ranges and does not check them again. On
// failure it leaves a partial tree, which the caller removes.
bool extract(const std::vector<unsigned char>& tar, const std::vector<tar_entry_t>& entries, const std::string& dest)
{
    // Clearing first keeps files of an earlier package from mixing with this one, and leaves no
    // old link in the way of a new file.
    remove_tree(dest);
    if (!plat_make_dirs(dest)) {
        return false;
    }
    for (const tar_entry_t& e : entries) {
        const std::string path = dest + "/" + e.name;
        const size_t slash = path.rfind('/');
        // An archive may list a file without an entry for its folder, so the parent is made for
        // each file as well.
        if (!plat_make_dirs(e.directory ? path : path.substr(0, slash))) {
            return false;
        }
        if (e.directory) {
            continue;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                              e.executable ? 0755 : 0644);
        if (fd < 0) {
            return false;
        }
        // The content is flushed before the next file, so a write error that shows up only at the
        // flush still fails the unpacking before the runner starts.
        const bool ok = plat_write_all(fd, tar.data() + e.offset, e.size) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// ---- the upgrade --------------------------------------------------------------

// The package's real path: a regular file inside the local store or on the
// stick.
bool package_allowed(const char* name, std::string* real_path)
{
    char real[PATH_MAX];
    // realpath resolves links and ".." and needs an existing file, so the folder test below sees
    // where the file really is and not how it was named.
    if (name == nullptr || name[0] == '\0' || realpath(plat_product_path(name).c_str(), real) == nullptr) {
        return false;
    }
    struct stat st;
    if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    *real_path = real;
    return inside(*real_path, plat_app_path("usr/usr")) || inside(*real_path, plat_product_path(VEK_USB_MOUNT));
}

bool copy_to_internal(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    // Returning false makes the copy fail. The total is checked before each write, so a file that
    // grows while it is copied still stops at the limit.
    const bool ok = atomic_file_write_with(to, [in](int out) {
        char buf[65536];
        size_t n;
        size_t total = 0;
        while ((n = std::fread(buf, 1, sizeof(buf), in)) > 0) {
            total += n;
            if (total > kMaxPackageSize || !plat_write_all(out, buf, n)) {
                return false;
            }
        }
        // fread returns 0 both at the end and on an error; only ferror tells a complete copy from
        // a broken one.
        return std::ferror(in) == 0;
    });
    std::fclose(in);
    return ok;
}

// Refused means no runner was started, so the message handler must end the progress display
// itself. The other two mean a runner ran.
enum upgrade_outcome_t { UPGRADE_REFUSED, UPGRADE_RUNNER_FAILED, UPGRADE_DONE };

// Every check in order; the runner only after all of them. A refused
// package has nothing unpacked and no script run.
upgrade_outcome_t upgrade(const char* name, int flag)
{
    std::string source;
    if (!package_allowed(name, &source)) {
        LOG(ERROR) << "upgrade refused: not a package file of the local store or the stick";
        return UPGRADE_REFUSED;
    }
    // The ending is that of the resolved path, so for a link the target's name decides which
    // runner and script apply.
    const bool firmware = ends_with(source, ".ads");
    if (!firmware && !ends_with(source, ".cfg")) {
        LOG(ERROR) << "upgrade refused: not an upgrade package";
        return UPGRADE_REFUSED;
    }
    // Loaded once, so a runner registered while the checks run does not change which one is called
    // at the end.
    dev_upgrade_runner_fn runner = firmware ? g_firmware.load() : g_configuration.load();
    if (runner == nullptr) {
        LOG(ERROR) << "upgrade refused: no runner";
        return UPGRADE_REFUSED;
    }
    const std::string copy = plat_app_path(kPackageCopy);
    std::vector<unsigned char> package;
    std::vector<unsigned char> signature;
    // The order matters: the package is copied, and only the copy is read. Signature, checksum and
    // deciphering then all use the same bytes in memory, so changing or pulling the stick
    // afterwards cannot alter what was verified. The signature file is read straight from beside
    // the source.
    const bool read = copy_to_internal(source, copy) && read_file(copy, kMaxPackageSize, &package) &&
                      read_file(source + ".sig", kSignatureSize, &signature);
    ::unlink(copy.c_str());
    if (!read) {
        LOG(ERROR) << "upgrade refused: the package or its signature cannot be read";
        return UPGRADE_REFUSED;
    }
    if (!signed_by_trusted_key(package, signature)) {
        LOG(ERROR) << "upgrade refused: the package signature does not verify against a trusted key";
        return UPGRADE_REFUSED;
    }
    // At least one archive block must remain besides the field; this also keeps the subtraction
    // below from wrapping.
    if (package.size() < kChecksumSize + kTarBlock) {
        LOG(ERROR) << "upgrade refused: the package is too short";
        return UPGRADE_REFUSED;
    }
    const size_t body = package.size() - kChecksumSize;
    // Each byte is widened before its shift, because a plain unsigned char becomes a signed int
    // and a high byte shifted by 24 would not fit. The bytes F0 FF FF FF give 0xFFFFFFF0, which
    // matches a byte sum of 16.
    const uint32_t field = static_cast<uint32_t>(package[body]) | static_cast<uint32_t>(package[body + 1]) << 8 |
                           static_cast<uint32_t>(package[body + 2]) << 16 |
                           static_cast<uint32_t>(package[body + 3]) << 24;
    if (crc_lib_verify(package.data(), static_cast<uint32_t>(body), field) != 1) {
        LOG(ERROR) << "upgrade refused: bad package checksum";
        return UPGRADE_REFUSED;
    }
    std::vector<unsigned char> key;
    // An archive consists of whole 512-byte blocks, so another length is refused before the key is
    // read.
    if (body % kTarBlock != 0 || des_read_upgrade_key(&key) != 1) {
        LOG(ERROR) << "upgrade refused: the package cannot be deciphered";
        return UPGRADE_REFUSED;
    }
    std::vector<unsigned char> tar(body);
    if (des_crypt_buffer(tar.data(), package.data(), body, key.data(), key.size(), DES_DECIPHER, body) != 1) {
        LOG(ERROR) << "upgrade refused: the package cannot be deciphered";
        return UPGRADE_REFUSED;
    }
    std::vector<tar_entry_t> entries;
    if (!list_archive(tar, &entries)) {
        LOG(ERROR) << "upgrade refused: the archive is refused";
        return UPGRADE_REFUSED;
    }
    // A package whose runner would run nothing is no upgrade.
    const char* script = firmware ? kFirmwareScript : kConfigurationScript;
    bool has_script = false;
    for (const tar_entry_t& e : entries) {
        // Names are already normalised, so "./update.sh" counts but "sub/update.sh" does not, and
        // a folder of that name does not either.
        has_script = has_script || (!e.directory && e.name == script);
    }
    if (!has_script) {
        LOG(ERROR) << "upgrade refused: the package has no " << script;
        return UPGRADE_REFUSED;
    }
    report(0.1f, 1);  // every check passed
    const std::string dest = plat_product_path(kUpgradeDir);
    // A failed unpacking counts as refused because no runner has started, so the handler still
    // closes the display that the first report opened.
    if (!extract(tar, entries, dest)) {
        LOG(ERROR) << "upgrade failed: the package could not be unpacked";
        remove_tree(dest);
        return UPGRADE_REFUSED;
    }
    report(0.2f, 1);
    const bool ok = runner(0) == 1;
    // With flag 1 the source and its signature go once the runner has returned, whether it
    // succeeded or not. Every refusal returns earlier and leaves both files in place.
    if (flag == 1) {
        ::unlink(source.c_str());
        ::unlink((source + ".sig").c_str());
    }
    LOG(INFO) << (firmware ? "firmware" : "configuration") << " upgrade " << (ok ? "done" : "failed");
    return ok ? UPGRADE_DONE : UPGRADE_RUNNER_FAILED;
}

// The upgrade request: a copy of the package path and the flag.
struct upgrade_start_t {
    // The path is stored by value at full size, so the message does not depend on the sender's
    // memory after an asynchronous send.
    char path[PATH_MAX];
    int32_t flag;
};

class dev_sys_usb_upgrade_t : public deal_message_t {
public:
    static dev_sys_usb_upgrade_t& instance()
    {
        static dev_sys_usb_upgrade_t handler;
        return handler;
    }
    static message_id_holder_t& id()
    {
        // Starts at 0 and is filled by dev_upgrade_register_messages();
        // dev_if_usb_upgrade_firmware() gets its id from this same holder.
        static message_id_holder_t holder{0};
        return holder;
    }
    int deal_message(message_envelope_t* envelope) override
    {
        auto* start = static_cast<upgrade_start_t*>(get_payload(envelope));
        // The exact length is required before the record is touched, since the next step writes to
        // its last path byte.
        if (start == nullptr || get_payload_length(envelope) != static_cast<int>(sizeof(upgrade_start_t))) {
            return 0;
        }
        // Guarantees a terminated path whatever the payload holds, because upgrade() treats it as
        // a C string.
        start->path[sizeof(start->path) - 1] = '\0';
        // A refusal ends the display as failed; a runner reports its own end.
        if (upgrade(start->path, start->flag) == UPGRADE_REFUSED) {
            report(1.0f, -1);
        }
        return 0;
    }

private:
    dev_sys_usb_upgrade_t() { set_expected_length(sizeof(upgrade_start_t)); }
};

struct runners_req {
    dev_upgrade_runner_fn firmware;
    dev_upgrade_runner_fn configuration;
};

void serve_runners(runners_req& r)
{
    // Both are replaced together, so passing null for one withdraws that runner and its packages
    // are refused from then on.
    g_firmware = r.firmware;
    g_configuration = r.configuration;
}

struct progress_req {
    void (*hook)(float, int);
};

void serve_progress(progress_req& r) { ui_hooks_set(&ui_hooks_t::progress, r.hook); }

}  // namespace

using dev_sys_upgrade_funcs_t = dev_request_t<runners_req, serve_runners>;
using dev_sys_upgrade_progress_t = dev_request_t<progress_req, serve_progress>;

void dev_upgrade_register_messages(message_receive_t& receiver)
{
    dev_sys_upgrade_funcs_t::register_with(receiver);
    dev_sys_upgrade_progress_t::register_with(receiver);
    dev_sys_usb_upgrade_t::id() = receiver.register_message(&dev_sys_usb_upgrade_t::instance());
}

int dev_if_register_upgrade_funcs(dev_upgrade_runner_fn firmware, dev_upgrade_runner_fn configuration)
{
    runners_req r{firmware, configuration};
    dev_sys_upgrade_funcs_t::call(r);
    return 1;
}

int dev_if_register_upgrade_progress(void (*hook)(float fraction, int state))
{
    progress_req r{hook};
    dev_sys_upgrade_progress_t::call(r);
    return 1;
}

// Returns 1 when the request was sent, not when the upgrade succeeded; the outcome shows only
// through the progress hook and the log. A null or too long path, a missing id or a failed send
// gives 0.
int dev_if_usb_upgrade_firmware(const char* path, int flag)
{
    upgrade_start_t start{};
    if (path == nullptr || std::strlen(path) >= sizeof(start.path)) {
        return 0;
    }
    // The terminator is not copied: the record was zeroed, and the length test leaves at least one
    // zero byte after the path.
    std::memcpy(start.path, path, std::strlen(path));
    start.flag = flag;
    const int id = message_wait_for_id(&dev_sys_usb_upgrade_t::id());
    if (id <= 0) {
        return 0;
    }
    message_send_t sender(MOD_ID_DEV);
    return sender.send_async(id, &start, sizeof(start)) == 0 ? 1 : 0;
}

// Runs in the caller's task, without a message. It returns 1 only after the partition was written,
// and 0 when there is no logo file, it is too large, or reading or writing fails.
int dev_if_update_logo()
{
    const std::string path = plat_product_path(kLogo);
    struct stat st;
    // lstat makes a link fail the regular-file test, so only a real file in the folder is written
    // to the partition.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    if (static_cast<unsigned long long>(st.st_size) > plat_logo_partition_size()) {
        LOG(ERROR) << "logo.bin refused: " << st.st_size << " bytes, the logo partition holds "
                   << plat_logo_partition_size();
        return 0;
    }
    std::vector<unsigned char> logo;
    // The limit is applied again while reading, so a file that grew after the size check is still
    // refused before the partition is touched.
    if (!read_file(path, plat_logo_partition_size(), &logo) ||
        plat_write_logo_partition(logo.data(), logo.size()) != 1) {
        LOG(ERROR) << "logo.bin not written to the logo partition";
        return 0;
    }
    LOG(INFO) << "start-up logo written (" << logo.size() << " bytes)";
    return 1;
}
