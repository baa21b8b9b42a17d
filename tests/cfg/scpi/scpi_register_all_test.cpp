// The registration of every instrument command group with a running SCPI
// task: the groups in their fixed order, each pattern with its short form
// where it has one, the underscore spellings and INVERT/INVT without one.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cali/scpi/scpi_cali.h"
#include "cfg/scpi/scpi_register_all.h"
#include "core/module.h"
#include "remote/scpi_main.h"
#include "remote/scpi_parser.h"
#include "tests/support/scpi_task_env.h"

namespace {

// Returns the tail of the list from the first exact, case-sensitive match of the given pattern,
// the match included. A pattern that is absent gives an empty list, so callers check the size
// before they slice the result.
std::vector<std::string> patterns_after(const std::vector<std::string>& all, const std::string& first)
{
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == first) {
            return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
        }
    }
    return {};
}

// Position of the first exact match, or -1 when the pattern is absent. As -1 is below every real
// position, an order check alone does not prove that the smaller side exists; presence has to come
// from a list comparison or an assertion.
int index_of(const std::vector<std::string>& all, const std::string& pattern)
{
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == pattern) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Flattens the registered command table into strings, then checks it in two ways: exact runs of
// patterns for groups whose neighbours are fixed, and positions for groups that only have to lie
// between others.
TEST(ScpiRegisterAll, GroupsInTheirFixedOrderWithTheirShortForms)
{
    vek_test::start_scpi_task();
    // Has to come before the registration call below, which runs with whatever registrar is
    // installed by then.
    scpi_set_cali_registrar(scpi_cali_register);  // as the instrument installs it
    // Runs in the Config task's context rather than on the test thread. The table is read straight
    // afterwards, so the registration must be complete when this returns.
    vek_test::run_in_task(MOD_ID_CONFIG, [] { scpi_register_all_commands(); });

    std::vector<std::string> all;
    // The table has no count: an entry with a null pattern ends it. Copying into strings makes the
    // later comparisons go by text, not by pointer.
    for (const scpi_command_t* c = scpi_get_context()->cmdlist; c->pattern != nullptr; ++c) {
        all.push_back(c->pattern);
    }
    const std::vector<std::string> bswv = {
        "FIRST:TEST?",    "C1:BaSicWaVe",   "C1:BSWV",      "C2:BaSicWaVe",  "C2:BSWV",       "C1:BaSicWaVe?",
        "C1:BSWV?",       "C2:BaSicWaVe?",  "C2:BSWV?",     "C1:HARMonic",   "C1:HARM",       "C2:HARMonic",
        "C2:HARM",        "C1:HARMonic?",   "C1:HARM?",     "C2:HARMonic?",  "C2:HARM?",      "C1:BaSic_WaVe",
        "C1:BaSic_WaVe?", "C2:BaSic_WaVe",  "C2:BaSic_WaVe?",
    };
    std::vector<std::string> from_bswv = patterns_after(all, "FIRST:TEST?");
    // Stops the test here if the list is too short, since the slice below would otherwise run past
    // its end.
    ASSERT_GE(from_bswv.size(), bswv.size());
    // Only the leading 21 entries are compared, because further groups follow in the same list.
    EXPECT_EQ(std::vector<std::string>(from_bswv.begin(), from_bswv.begin() + static_cast<long>(bswv.size())), bswv);
    // The modulation command follows the basic waves.
    const std::vector<std::string> mdwv = {
        "C1:MoDulateWaVe",  "C1:MDWV",  "C2:MoDulateWaVe",  "C2:MDWV",
        "C1:MoDulateWaVe?", "C1:MDWV?", "C2:MoDulateWaVe?", "C2:MDWV?",
    };
    ASSERT_GE(from_bswv.size(), bswv.size() + mdwv.size());
    // The slice starts where the previous group ended, so entries 21 to 28 must match and nothing
    // may stand between the two groups.
    EXPECT_EQ(std::vector<std::string>(from_bswv.begin() + static_cast<long>(bswv.size()),
                                       from_bswv.begin() + static_cast<long>(bswv.size() + mdwv.size())),
              mdwv);
    // The sweep command follows the modulation.
    const std::vector<std::string> swwv = {
        "C1:SWeepWaVe",  "C1:SWWV",  "C2:SWeepWaVe",  "C2:SWWV",
        "C1:SWeepWaVe?", "C1:SWWV?", "C2:SWeepWaVe?", "C2:SWWV?",
    };
    // 21 + 8 = 29, the offset of the first sweep pattern.
    const size_t swwv_at = bswv.size() + mdwv.size();
    ASSERT_GE(from_bswv.size(), swwv_at + swwv.size());
    EXPECT_EQ(std::vector<std::string>(from_bswv.begin() + static_cast<long>(swwv_at),
                                       from_bswv.begin() + static_cast<long>(swwv_at + swwv.size())),
              swwv);

    // Compared with everything from the product command to the end of the table, so a command
    // added, dropped or moved anywhere in that stretch must be changed here too.
    const std::vector<std::string> tail = {
        "PRODuct",    "PROD",       "PRODuct?",  "PROD?",
        "PAraCoPy",   "PACP",       "C1:SYNC",   "C2:SYNC",   "C1:SYNC?",  "C2:SYNC?",
        "NumBerForMat", "NBFM",     "NumBerForMat?", "NBFM?", "NumBer_ForMat", "NumBer_ForMat?",
        "LAnGuaGe",   "LAGG",       "LAnGuaGe?", "LAGG?",
        "SystemConFiG", "SCFG",     "SystemConFiG?", "SCFG?", "Sys_CFG",  "Sys_CFG?",
        "BUZZer",     "BUZZ",       "BUZZer?",   "BUZZ?",     "VirtualKEY", "VKEY",
        "C1:SampleRATE", "C1:SRATE", "C2:SampleRATE", "C2:SRATE", "C1:SampleRATE?", "C1:SRATE?",
        "C2:SampleRATE?", "C2:SRATE?",
        "MODE",      "MODE?",   "C1:OUTPut", "C1:OUTP",
        "C2:OUTPut",  "C2:OUTP",    "C1:OUTPut?", "C1:OUTP?", "C2:OUTPut?", "C2:OUTP?", "C1:INVERT", "C1:INVERT?",
        "C1:INVT",    "C1:INVT?",   "C2:INVERT", "C2:INVERT?", "C2:INVT",  "C2:INVT?", "INVT",      "INVT?",
        "INVERT",     "INVERT?",    "FreqCouNTer", "FCNT",    "FreqCouNTer?", "FCNT?", "ROSC",   "ROSCILLATOR",
        "ROSC?",      "ROSCILLATOR?", "VOLTPRT",  "VOLTPRT?",
        "SCSV",       "SCREEN_SAVE", "SCSV?",    "SCREEN_SAVE?", "BOARD_TEST?", "RESETADC",
        "COUPling", "COUP",     "COUPling?", "COUP?",
        "DACC",       "DAC_CODE",   "DACC?",     "DAC_CODE?",
        "C1:FreqReSPAJusT", "C1:FRSPAJT", "C2:FreqReSPAJusT", "C2:FRSPAJT",
        "C1:AMPlitudeDBM", "C1:AMPDBM", "C2:AMPlitudeDBM", "C2:AMPDBM",
        "C1:AMPlitudeDBM?", "C1:AMPDBM?", "C2:AMPlitudeDBM?", "C2:AMPDBM?",
        "FeeDBacKAJusT", "FDBKAJT", "SaVeAJusTDaTa", "SVAJTDT", "savecali", "selfcali", "printcali", "clearcali",
        "SeLFCALIbration", "SLFCALI", "SeLFCALIbration?", "SLFCALI?",
        "FreqCouNTerCALIbration", "FCNTCALI", "FreqCouNTerCALIbration?", "FCNTCALI?",
        "C1:DUTYCALIbration", "C1:DUTYCALI", "C2:DUTYCALIbration", "C2:DUTYCALI",
        "C1:DUTYCALIbration?", "C1:DUTYCALI?", "C2:DUTYCALIbration?", "C2:DUTYCALI?",
        "PRinTCALIbration", "PRTCALI", "CLeaRCALIbration", "CLRCALI",
        "WriteFLASH", "WFLASH", "ReadFLASH", "RFLASH", "ClearFLASH", "CFLASH", "WriteFLASHBLocK", "WFLASHBLK",
        "ReadFLASHBLocK", "RFLASHBLK", "WriteReadFLASHBLocK", "WRFLASHBLK",
    };
    // A name without lower-case letters is its own short form.
    std::vector<std::string> from_prod = patterns_after(all, "PRODuct");
    // Only neighbouring duplicates collapse: "MODE", "MODE", "MODE?" would become "MODE", "MODE?".
    // A pattern repeated further along stays and fails the comparison.
    from_prod.erase(std::unique(from_prod.begin(), from_prod.end()), from_prod.end());
    EXPECT_EQ(from_prod, tail);
    // The arbitrary-wave group lies between the basic waves and the product.
    int arwv = index_of(all, "C1:ARbWaVe");
    // The position is a bound in the checks below, which mean nothing if it is -1.
    ASSERT_GE(arwv, 0);
    EXPECT_GT(arwv, index_of(all, "C2:BaSic_WaVe?"));
    EXPECT_LT(arwv, index_of(all, "PRODuct"));
    // The burst command follows the modulation and comes before the arbitrary waves.
    const std::vector<std::string> btwv = {
        "C1:BursTWaVe",  "C1:BTWV",  "C2:BursTWaVe",  "C2:BTWV",
        "C1:BursTWaVe?", "C1:BTWV?", "C2:BursTWaVe?", "C2:BTWV?",
    };
    // Found by name rather than by offset, so this check does not depend on what stands directly
    // before the burst group.
    std::vector<std::string> from_btwv = patterns_after(all, "C1:BursTWaVe");
    ASSERT_GE(from_btwv.size(), btwv.size());
    EXPECT_EQ(std::vector<std::string>(from_btwv.begin(), from_btwv.begin() + static_cast<long>(btwv.size())), btwv);
    // The run was just compared as contiguous, so placing its first and last patterns places the
    // whole group.
    EXPECT_GT(index_of(all, "C1:BursTWaVe"), index_of(all, "C2:MDWV?"));
    EXPECT_LT(index_of(all, "C2:BTWV?"), arwv);
}

}  // namespace
