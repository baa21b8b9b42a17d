// Upgrades through the device task, with the Config task's runners and the
// progress hook registered as the UI registers it, the package on the
// simulated USB stick. Key pairs are made here at run time and their public
// keys written to the trusted-keys file; nothing else is trusted.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "cfg/instrument/system/cfg_update_ui.h"
#include "core/crc_lib.h"
#include "core/des_cipher.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

using bytes_t = std::string;
using report_t = std::pair<float, int>;

// The application directory, set once by SetUpTestSuite. Relative paths are appended without a
// separator, so it has to end in a slash.
std::string g_app;
// Guards g_reports, which the hook fills while the test thread polls it.
std::mutex g_lock;
std::vector<report_t> g_reports;

void hook(float fraction, int state)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.emplace_back(fraction, state);
}

// The reports until the final one (fraction 1.0), then clears them.
std::vector<report_t> wait_for_end()
{
    // Polls for at most 2000 times 5 ms, about ten seconds. The lock is held only inside the inner
    // block, so the hook can add reports during the sleep.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (!g_reports.empty() && g_reports.back().first == 1.0f) {
                std::vector<report_t> out;
                // Swapping under the lock hands over the whole run and leaves the list empty for
                // the next upgrade.
                out.swap(g_reports);
                return out;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A timeout gives an empty list. That equals none of the expected runs, so a stuck upgrade
    // shows up as a failed comparison rather than a hang.
    return {};
}

// An Ed25519 key pair made in memory. The unique_ptr frees the key through EVP_PKEY_free and makes
// the type impossible to copy.
struct key_pair {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};

    key_pair()
    {
        // EVP_PKEY_keygen allocates the key when it is given a null pointer; ownership then passes
        // to the member through reset.
        EVP_PKEY* k = nullptr;
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &k);
        EVP_PKEY_CTX_free(ctx);
        key.reset(k);
    }
    // The raw public key is 32 bytes and gives 64 lowercase hex digits, the form written to the
    // trusted-keys file.
    std::string public_hex() const
    {
        unsigned char pub[32];
        size_t len = sizeof(pub);
        EVP_PKEY_get_raw_public_key(key.get(), pub, &len);
        std::string hex;
        // Room for two hex digits and the terminating null that snprintf adds.
        char two[3];
        for (unsigned char c : pub) {
            std::snprintf(two, sizeof(two), "%02x", c);
            hex += two;
        }
        return hex;
    }
    bytes_t sign(const bytes_t& data) const
    {
        unsigned char sig[64];
        size_t len = sizeof(sig);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so no digest is named, and OpenSSL signs the whole message in
        // one EVP_DigestSign call instead of in updates.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return bytes_t(reinterpret_cast<char*>(sig), len);
    }
    void write_private(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "w");
        // No cipher and no passphrase are given, so the PEM file is plain and the host tool can
        // read it without prompting.
        PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
    }
};

// One archive member. The data field is the content of a file, and link is the target of a
// symbolic or hard link; entries of other kinds leave both empty.
struct entry_t {
    std::string name;
    char type;  // '0' file, '5' folder, '2' symbolic link, '1' hard link, '3' device
    std::string data;
    std::string link;
};

// A ustar archive of the entries, as any tar writer makes it.
bytes_t archive(const std::vector<entry_t>& entries)
{
    bytes_t tar;
    for (const entry_t& e : entries) {
        // Starting from zeros terminates the text fields and leaves the header fields that are not
        // set below empty.
        char h[512] = {};
        std::snprintf(h, 100, "%s", e.name.c_str());
        std::snprintf(h + 100, 8, "%07o", e.type == '5' ? 0755 : 0644);
        std::snprintf(h + 108, 8, "%07o", 0);
        std::snprintf(h + 116, 8, "%07o", 0);
        // Sizes are octal text of eleven digits and a null: 3000 bytes become "00000005670".
        std::snprintf(h + 124, 12, "%011zo", e.data.size());
        std::snprintf(h + 136, 12, "%011o", 0);
        h[156] = e.type;
        std::snprintf(h + 157, 100, "%s", e.link.c_str());
        // Six bytes take in the null after "ustar"; the version that follows is two digits without
        // one.
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        // The header checksum is defined with its own field read as eight spaces, so they must be
        // in place before the summing.
        std::memset(h + 148, ' ', 8);
        unsigned sum = 0;
        for (char c : h) {
            // The cast keeps bytes above 127 from being added as negative numbers where char is
            // signed.
            sum += static_cast<unsigned char>(c);
        }
        // Six digits and a null fill seven bytes; the eighth keeps its space from the memset. Six
        // digits are enough, since 512 times 255 is 377000 in octal.
        std::snprintf(h + 148, 8, "%06o", sum);
        tar.append(h, sizeof(h));
        tar += e.data;
        // Rounds up to the next 512-byte block: 3000 bytes of data take six blocks, 3072 bytes. An
        // entry without data adds nothing after its header.
        tar.resize((tar.size() + 511) / 512 * 512, '\0');
    }
    // Two zero blocks mark the end, so an archive without entries is 1024 bytes long.
    tar.resize(tar.size() + 1024, '\0');
    return tar;
}

// Enciphered with the unit's upgrade key, then the checksum field.
bytes_t package_of(const bytes_t& tar)
{
    std::vector<unsigned char> key;
    EXPECT_EQ(des_read_upgrade_key(&key), 1);
    bytes_t out(tar.size(), '\0');
    // The archive is a multiple of 512 bytes and so of the cipher's 8-byte block, which lets the
    // output have the same length without padding.
    des_crypt_buffer(reinterpret_cast<unsigned char*>(&out[0]), reinterpret_cast<const unsigned char*>(tar.data()),
                     tar.size(), key.data(), key.size(), DES_ENCIPHER, tar.size());
    uint32_t field = 0;
    // The checksum covers the enciphered bytes, not the plain archive, and has to be taken before
    // the field itself is appended.
    crc_lib_checksum(&field, out.data(), static_cast<uint32_t>(out.size()));
    for (int i = 0; i < 4; ++i) {
        // Low byte first: a field of 0x11223344 is stored as 44 33 22 11. Signatures in these
        // tests are made over the result, so they cover this field too.
        out += static_cast<char>(field >> (8 * i));
    }
    return out;
}

// Both paths are relative to g_app. The unit's own names for the same places begin with
// /usr/bin/valdora/ instead.
const char kStick[] = "usr/mass_storage/U-disk0/";
const char kUpgradeDir[] = "usr/usr/upgrade";

// The task, the application directory and the trusted key are set up once and shared by all tests
// of the suite, so files one test leaves behind are still there for the next.
class Upgrade : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        g_app = vek_test::start_config_task(options);
        vek_test::run_in_module(MOD_ID_UI, [] { EXPECT_EQ(cfg_if_set_update_ui(hook), 1); });
        ::mkdir((g_app + "usr/mass_storage").c_str(), 0755);
        ::mkdir((g_app + kStick).c_str(), 0755);
        trusted.reset(new key_pair);
        // The comment and the blank line before the key are there on purpose: the reader has to
        // get past both to find it.
        vek_test::write_file(g_app + "firmdata0/upgrade_keys.txt",
                             "# test key\n\n" + trusted->public_hex() + "\n");
    }
    void SetUp() override
    {
        // Tests count journal entries exactly, so each starts from an empty journal and with
        // commands that succeed.
        plat_set_command_status(0);
        plat_clear_command_journal();
    }
    void TearDown() override { plat_set_command_status(0); }

    // Puts the package and its signature on the stick and upgrades from it.
    static std::vector<report_t> upgrade(const std::string& name, const bytes_t& package, const bytes_t* sig)
    {
        const std::string path = g_app + kStick + name;
        vek_test::write_file(path, package);
        ::unlink((path + ".sig").c_str());
        // A null signature means an unsigned package. The signature of an earlier package with the
        // same name was removed just above, so it cannot stand in for the missing one.
        if (sig != nullptr) {
            vek_test::write_file(path + ".sig", *sig);
        }
        // The return value 1 says only that the request was taken; refused packages get it too.
        // The outcome arrives through the hook, which is why the reports are waited for.
        EXPECT_EQ(dev_if_usb_upgrade_firmware((std::string("/usr/bin/valdora/") + kStick + name).c_str(), 0), 1);
        return wait_for_end();
    }
    static bool exists(const std::string& rel) { return ::access((g_app + rel).c_str(), F_OK) == 0; }

    static std::unique_ptr<key_pair> trusted;
};

std::unique_ptr<key_pair> Upgrade::trusted;

// Reports are compared exactly, floats included, so the unit has to report these very values and
// not sums that come close to them.
const std::vector<report_t> kFirmwareRun = {{0.1f, 1}, {0.2f, 1}, {0.8f, 1}, {0.9f, 1}, {1.0f, 1}};
// A refusal is one final report with state -1 and no progress before it, which shows that the
// checks come before the first step.
const std::vector<report_t> kRefused = {{1.0f, -1}};

TEST_F(Upgrade, ASignedFirmwarePackageRunsItsScript)
{
    // The folder entry and a file whose size is no multiple of 512 make the unpacking handle both
    // folders and block padding.
    const bytes_t pkg = package_of(archive({{"update.sh", '0', "#!/bin/sh\necho upgraded\n", ""},
                                            {"data/", '5', "", ""},
                                            {"data/image.bin", '0', std::string(3000, 'x'), ""}}));
    // The name holds spaces and a shell substitution, which would be split or run if it were ever
    // pasted into a command line.
    const std::string name = "fw $(touch pwned) 1.ads";
    const bytes_t sig = trusted->sign(pkg);
    EXPECT_EQ(upgrade(name, pkg, &sig), kFirmwareRun);
    // The script ran as a platform command from the upgrade folder, which is
    // gone afterwards; no name from the stick reached a command.
    const std::vector<std::string> journal = plat_command_journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("/usr/bin/valdora/usr/usr/upgrade/update.sh"), std::string::npos) << journal[0];
    // The log file is searched as well as the journal in memory, so the name must not turn up in
    // either.
    EXPECT_EQ(vek_test::read_file(g_app + "sim/command_journal.log").find("fw "), std::string::npos);
    EXPECT_FALSE(exists(kUpgradeDir));
    EXPECT_FALSE(exists("usr/usr/upgrade_package.bin"));
    EXPECT_TRUE(exists(std::string(kStick) + name));  // flag 0 keeps the package
}

TEST_F(Upgrade, PackagesThatFailACheckAreRefusedBeforeAnythingIsUnpacked)
{
    // The cases with a bad entry carry this valid script too, so the bad entry is the reason for
    // the refusal and not a missing script.
    const entry_t script = {"update.sh", '0', "#!/bin/sh\n", ""};
    const bytes_t good = package_of(archive({script}));
    bytes_t tampered = good;
    // Flips a single bit inside the enciphered archive.
    tampered[100] ^= 1;
    const key_pair foreign;
    // Here has_signature decides whether a .sig file is written; a null signer then means that the
    // trusted key signs.
    struct case_t {
        const char* what;
        bytes_t package;
        bool signed_by_trusted;
        bool has_signature;
        const key_pair* signer;
    } cases[] = {
        {"unsigned", good, false, false, nullptr},
        {"foreign key", good, false, true, &foreign},
        {"tampered after signing", tampered, true, true, nullptr},
        {"traversing name", package_of(archive({script, {"../escaped.sh", '0', "x", ""}})), true, true, nullptr},
        {"traversing folder", package_of(archive({script, {"a/../../escaped.sh", '0', "x", ""}})), true, true, nullptr},
        {"absolute name", package_of(archive({script, {"/tmp/escaped.sh", '0', "x", ""}})), true, true, nullptr},
        {"symbolic link", package_of(archive({script, {"escaped.sh", '2', "", "/etc/passwd"}})), true, true, nullptr},
        {"hard link", package_of(archive({script, {"escaped.sh", '1', "", "update.sh"}})), true, true, nullptr},
        {"device", package_of(archive({script, {"escaped.sh", '3', "", ""}})), true, true, nullptr},
        {"not a package", "short", true, true, nullptr},
        {"empty archive", package_of(archive({})), true, true, nullptr},
        {"no script", package_of(archive({{"data.bin", '0', "x", ""}})), true, true, nullptr},
        {"script is a folder", package_of(archive({{"update.sh/", '5', "", ""}})), true, true, nullptr},
        {"only the other runner's script", package_of(archive({{"update_cfg.sh", '0', "#!/bin/sh\n", ""}})), true,
         true, nullptr},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        bytes_t sig;
        if (c.has_signature) {
            // Tampered packages carry the signature of the good one.
            const bytes_t& signed_bytes = std::string(c.what) == "tampered after signing" ? good : c.package;
            sig = c.signer ? c.signer->sign(signed_bytes) : trusted->sign(signed_bytes);
        }
        EXPECT_EQ(upgrade("pkg.ads", c.package, c.has_signature ? &sig : nullptr), kRefused);
        EXPECT_FALSE(exists(kUpgradeDir));
        // Unpacked in usr/usr/upgrade, both "../escaped.sh" and "a/../../escaped.sh" would end up
        // at this path.
        EXPECT_FALSE(exists("usr/usr/escaped.sh"));
        EXPECT_FALSE(exists("usr/escaped.sh"));
        EXPECT_TRUE(plat_command_journal().empty());
    }
    // A package from outside the local store and the stick is not read.
    vek_test::write_file(g_app + "usr/config/pkg.ads", good);
    // The package is good and properly signed, so its location alone is what gets it refused.
    vek_test::write_file(g_app + "usr/config/pkg.ads.sig", trusted->sign(good));
    EXPECT_EQ(dev_if_usb_upgrade_firmware("/usr/bin/valdora/usr/config/pkg.ads", 0), 1);
    EXPECT_EQ(wait_for_end(), kRefused);
    EXPECT_TRUE(plat_command_journal().empty());
}

TEST_F(Upgrade, AFailingScriptIsReportedAsFailure)
{
    const bytes_t pkg = package_of(archive({{"update.sh", '0', "#!/bin/sh\nexit 3\n", ""}}));
    // The simulated platform hands this status back for the script's command.
    plat_set_command_status(3);
    // The script's result is known only at the end, so the progress matches a good run and just
    // the last state turns to -1. The fraction is still 1.0, which is what wait_for_end looks for.
    const std::vector<report_t> expected = {{0.1f, 1}, {0.2f, 1}, {0.8f, 1}, {0.9f, 1}, {1.0f, -1}};
    const bytes_t sig = trusted->sign(pkg);
    EXPECT_EQ(upgrade("fail.ads", pkg, &sig), expected);
    EXPECT_FALSE(exists(kUpgradeDir));
}

TEST_F(Upgrade, TheHostToolBuildsAConfigurationPackageTheUnitTakes)
{
    const std::string work = g_app + "tool/";
    ::mkdir(work.c_str(), 0755);
    ::mkdir((work + "content").c_str(), 0755);
    vek_test::write_file(work + "content/update_cfg.sh", "#!/bin/sh\n");
    const std::string logo(4096, '\x5a');
    vek_test::write_file(work + "content/logo.bin", logo);
    // The public half is already in the trusted-keys file, so what the tool signs with this key is
    // accepted.
    trusted->write_private(work + "maker.pem");
    const std::string tool = std::string(VEK_BINARY_DIR) + "/tools/vek_package";
    // The single quotes keep each path one shell argument. The order is content folder, cipher
    // key, signing key and output package.
    const std::string cmd = "'" + tool + "' build '" + work + "content' '" + g_app +
                            "firmdata0/upgrade_cipher_key.txt' '" + work + "maker.pem' '" + g_app + kStick +
                            "settings.cfg'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The test writes no signature of its own here, so the upgrade succeeds only if the tool has
    // supplied one.
    EXPECT_EQ(dev_if_usb_upgrade_firmware("/usr/bin/valdora/usr/mass_storage/U-disk0/settings.cfg", 1), 1);
    // A configuration package reports seven steps with fractions of its own, unlike the five of a
    // firmware package.
    const std::vector<report_t> expected = {{0.1f, 1}, {0.2f, 1}, {0.3f, 1}, {0.5f, 1},
                                            {0.7f, 1}, {0.9f, 1}, {1.0f, 1}};
    EXPECT_EQ(wait_for_end(), expected);
    // The logo is on its partition; flag 1 removed the package.
    const std::string partition = vek_test::read_file(g_app + "sim/mtd/logo.bin");
    // An assertion that stops the test, because the substr calls below rely on the size.
    ASSERT_EQ(partition.size(), 512u * 1024);
    EXPECT_EQ(partition.substr(0, logo.size()), logo);
    // The 520192 bytes after the 4096 of the logo read 0xff, the state of erased flash.
    EXPECT_EQ(partition.substr(logo.size()), std::string(partition.size() - logo.size(), '\xff'));
    EXPECT_FALSE(exists(std::string(kStick) + "settings.cfg"));
    EXPECT_FALSE(exists(kUpgradeDir));
    // The script is the single command, so the logo was written to its partition without one.
    ASSERT_EQ(plat_command_journal().size(), 1u);
    EXPECT_NE(plat_command_journal()[0].find("update_cfg.sh"), std::string::npos);
}

}  // namespace
