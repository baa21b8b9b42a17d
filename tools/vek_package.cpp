// Builds and signs upgrade packages on the maker's host.
//
//   vek_package keygen <private-key.pem>
//       makes an Ed25519 key pair: the private key goes to the file (mode
//       0600) and the public key's line for the trusted-keys file
//       ("firmdata0/upgrade_keys.txt") is printed.
//   vek_package build <folder> <cipher-key-file> <private-key.pem> <package>
//       archives the files and folders below the folder (ustar, names
//       relative to it; links and other kinds of file are refused),
//       enciphers the archive with the upgrade cipher's key, appends the
//       checksum field and writes "<package>.sig", the Ed25519 signature of
//       the whole package file.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "core/crc_lib.h"
#include "core/des_cipher.h"

namespace {

using bytes_t = std::vector<unsigned char>;

// Turns a folder into one signed package held in memory as byte vectors until the end. add_folder
// walks the tree and add_entry appends each item to the archive; build then enciphers it, appends
// the checksum and signs the result, so the checksum covers enciphered bytes and the signature
// covers both. The helpers report failure as false, which build and keygen turn into a message and
// exit code 1 through fail.
int fail(const std::string& text)
{
    std::fprintf(stderr, "vek_package: %s\n", text.c_str());
    return 1;
}

bool read_all(const std::string& path, bytes_t* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    // An empty file makes this insertion set failbit on s only; the text stays empty and the read
    // still counts as a success.
    s << in.rdbuf();
    const std::string text = s.str();
    out->assign(text.begin(), text.end());
    return true;
}

bool write_all(const std::string& path, const bytes_t& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

void octal(unsigned char* field, size_t len, unsigned long long value)
{
    // The width len - 1 leaves room for the closing NUL: 0644 in an 8-byte field becomes
    // "0000644".
    std::snprintf(reinterpret_cast<char*>(field), len, "%0*llo", static_cast<int>(len - 1), value);
}

// One ustar header and its data, padded to 512-byte blocks.
bool add_entry(bytes_t* tar, const std::string& name, char type, unsigned mode, const bytes_t& data)
{
    unsigned char h[512] = {};
    std::string base = name;
    std::string prefix;
    if (base.size() > 100) {
        // Searching back from index 155 keeps the prefix within its 155-byte field. A
        // 180-character file name whose last slash is at index 120 splits into a prefix of 120 and
        // a base of 59; the slash itself is not stored.
        const size_t cut = base.rfind('/', 155);
        if (cut == std::string::npos || base.size() - cut - 1 > 100) {
            return false;
        }
        prefix = base.substr(0, cut);
        base = base.substr(cut + 1);
    }
    std::memcpy(h, base.data(), base.size());
    octal(h + 100, 8, mode);
    // Owner, group and, below, the modification time are zero, so the archive does not depend on
    // who builds it or when.
    octal(h + 108, 8, 0);
    octal(h + 116, 8, 0);
    octal(h + 124, 12, data.size());
    octal(h + 136, 12, 0);
    h[156] = static_cast<unsigned char>(type);
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memcpy(h + 345, prefix.data(), prefix.size());
    // The sum is defined with its own field read as eight spaces, so they must be set before the
    // loop. The digits and their NUL then replace seven of them and the last space stays.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) {
        sum += c;
    }
    std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
    tar->insert(tar->end(), h, h + sizeof(h));
    tar->insert(tar->end(), data.begin(), data.end());
    // Rounds up to whole blocks: a first entry with 700 data bytes ends at 1212 and grows to 1536.
    // This relies on the archive being block-aligned on entry.
    tar->resize((tar->size() + 511) / 512 * 512, 0);
    return true;
}

bool add_folder(bytes_t* tar, const std::string& root, const std::string& rel)
{
    const std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.push_back(e->d_name);
        }
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the same tree produce the same sequence of
    // entries.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        const std::string name = rel.empty() ? n : rel + "/" + n;
        struct stat st;
        // lstat does not follow links, so a symbolic link reaches the refusing branch below
        // instead of being archived as its target.
        if (lstat((root + "/" + name).c_str(), &st) != 0) {
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            // The folder's own entry goes in before its contents, so an empty folder is kept too.
            // One failure below abandons the whole archive.
            if (!add_entry(tar, name + "/", '5', 0755, {}) || !add_folder(tar, root, name)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            // Modes are reduced to two: any execute bit gives 0755, otherwise 0644, so a file with
            // 0700 is stored as 0755.
            bytes_t data;
            if (!read_all(root + "/" + name, &data) ||
                !add_entry(tar, name, '0', (st.st_mode & 0111) ? 0755 : 0644, data)) {
                return false;
            }
        } else {
            std::fprintf(stderr, "vek_package: %s is not a file or a folder\n", name.c_str());
            return false;
        }
    }
    return true;
}

// The first line that is neither empty nor a # comment decides; later lines are not read. It holds
// 1 to 16 bytes as hex pairs, so "0a1b" appends 0x0a and 0x1b. The key must be empty on entry
// because bytes are appended.
bool cipher_key(const std::string& path, bytes_t* key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.size() < 2 || line.size() > 32 || line.size() % 2 != 0) {
            return false;
        }
        for (size_t i = 0; i < line.size(); i += 2) {
            key->push_back(static_cast<unsigned char>(std::stoul(line.substr(i, 2), nullptr, 16)));
        }
        return true;
    }
    return false;
}

int keygen(const std::string& private_path)
{
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1) {
        EVP_PKEY_CTX_free(ctx);
        return fail("no key made");
    }
    EVP_PKEY_CTX_free(ctx);
    // The mask is process-wide, so it is narrowed just for the fopen that creates the file and
    // restored at once.
    const mode_t old = umask(077);
    FILE* f = std::fopen(private_path.c_str(), "w");
    umask(old);
    const bool written = f != nullptr && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (f != nullptr) {
        std::fclose(f);
    }
    unsigned char pub[32];
    size_t len = sizeof(pub);
    // len carries the buffer size in and the key length out; the raw key must be copied before the
    // key object is freed.
    const bool got = EVP_PKEY_get_raw_public_key(key, pub, &len) == 1 && len == sizeof(pub);
    EVP_PKEY_free(key);
    if (!written || !got) {
        return fail("the key could not be written");
    }
    for (unsigned char c : pub) {
        std::printf("%02x", c);
    }
    std::printf("\n");
    return 0;
}

int build(const std::string& folder, const std::string& key_file, const std::string& private_path,
          const std::string& package)
{
    bytes_t tar;
    if (!add_folder(&tar, folder, "")) {
        return fail("the folder cannot be archived: " + folder);
    }
    // Two zero blocks end a ustar archive. The length stays a multiple of 512, hence of the 8-byte
    // DES block, and the output buffer has the same size.
    tar.resize(tar.size() + 1024, 0);  // the end of the archive
    bytes_t key;
    if (!cipher_key(key_file, &key)) {
        return fail("no cipher key in " + key_file);
    }
    bytes_t out(tar.size());
    if (des_crypt_buffer(out.data(), tar.data(), tar.size(), key.data(), key.size(), DES_ENCIPHER, tar.size()) != 1) {
        return fail("the archive cannot be enciphered");
    }
    uint32_t field = 0;
    crc_lib_checksum(&field, out.data(), static_cast<uint32_t>(out.size()));
    // The field is stored low byte first: 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>(field >> (8 * i)));
    }
    FILE* f = std::fopen(private_path.c_str(), "r");
    EVP_PKEY* pkey = f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr;
    if (f != nullptr) {
        std::fclose(f);
    }
    if (pkey == nullptr) {
        return fail("no private key in " + private_path);
    }
    bytes_t sig(64);
    size_t sig_len = sig.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null type, and signs the whole buffer in one
    // call.
    const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
                    EVP_DigestSign(ctx, sig.data(), &sig_len, out.data(), out.size()) == 1 && sig_len == 64;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    if (!ok) {
        return fail("the package cannot be signed");
    }
    // Neither file is touched until signing has succeeded.
    if (!write_all(package, out) || !write_all(package + ".sig", sig)) {
        return fail("the package cannot be written");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "keygen") == 0) {
        return keygen(argv[2]);
    }
    if (argc == 6 && std::strcmp(argv[1], "build") == 0) {
        return build(argv[2], argv[3], argv[4], argv[5]);
    }
    std::fprintf(stderr,
                 "usage: vek_package keygen <private-key.pem>\n"
                 "       vek_package build <folder> <cipher-key-file> <private-key.pem> <package>\n");
    return 2;
}
