// The built-in wave catalogue and its selection state (ui_lib_built_in_wave.h).
#include "ui/ui_lib/ui_lib_built_in_wave.h"

#include <array>
#include <cstdio>
#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "core/console_line.h"
#include "ui/menus/mod/mod_ui.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"

namespace {

// The names of each category, in catalogue order.
const char* const kCommon[] = {"StairUp", "StairDn", "StairUD", "Trapezia", "Ppulse",
                               "Npulse",  "UpRamp",  "DnRamp",  "SineTra",  "SineVer"};
// A name's position is its index, which kRuns turns into a number. Inserting a name in the middle
// shifts the numbers of those after it unless the runs are changed to match.
const char* const kMath[] = {"ExpFall",   "ExpRise",   "LogFall",  "LogRise",  "Sqrt",      "Root3",   "X^2",
                             "X^3",       "Airy",      "Besselj",  "Bessely",  "Dirichlet", "Erf",     "Erfc",
                             "ErfcInv",   "ErfInv",    "Laguerre", "Legend",   "Versiera",  "Sinc",    "Gaussian",
                             "Dlorentz",  "Haversine", "Lorentz",  "Gauspuls", "Gmonopuls", "Tripuls", "Weibull",
                             "LogNormal", "Laplace",   "Maxwell",  "Rayleigh", "Cauchy"};
const char* const kEngine[] = {"Cardiac",   "Quake",     "Chirp",    "TwoTone",    "SNR",       "AmpALT",
                               "AttALT",    "RoundHalf", "RoundsPM", "BlaseiWave", "DampedOsc", "SwingOsc",
                               "Discharge", "Pahcur",    "Combin",   "SCR",        "TV",        "Voice",
                               "Surge",     "Radar",     "Ripple",   "Gamma",      "StepResp",  "BandLimited",
                               "CPulse",    "CWPulse",   "GateVibr", "LFMPulse",   "MCNoise"};
const char* const kWindow[] = {"Hamming",  "Hanning",    "Kaiser",        "Blackman",  "GaussiWin",
                               "Triangle", "BlackmanH",  "Bartlett-Hann", "Bartlett",  "BohmanWin",
                               "ChebWin",  "FlattopWin", "ParzenWin",     "TaylorWin", "TukeyWin"};
const char* const kTrigo[] = {"Tan",   "Cot",    "Sec",   "Csc",   "Asin",  "Acos", "Atan",   "ACot",
                              "CosH",  "CosInt", "CotH",  "CscH",  "SecH",  "SinH", "SinInt", "TanH",
                              "ACosH", "ASecH",  "ASinH", "ATanH", "ACscH", "ACotH"};
const char* const kMedical[] = {"EOG",   "EEG",   "EMG",   "Pulseilogram", "ResSpeed", "ECG1",  "ECG2",  "ECG3",
                                "ECG4",  "ECG5",  "ECG6",  "ECG7",         "ECG8",     "ECG9",  "ECG10", "ECG11",
                                "ECG12", "ECG13", "ECG14", "ECG15",        "LFPulse",  "Tens1", "Tens2", "Tens3"};
const char* const kMod[] = {"AM", "FM", "PFM", "PM", "PWM"};
const char* const kFilter[] = {"Butterworth", "Chebyshev1", "Chebyshev2"};
const char* const kDemo[] = {"demo1_375pts", "demo1_16kpts", "demo2_3kpts", "demo2_16kpts"};

// One name for 01, 49 for 02 to 98 and one for 99.
constexpr uint8_t kSquareCount = 51;

// Square's names: the duty in percent, 01, then 02 to 98 in steps of 2, then 99.
const std::array<std::string, kSquareCount>& square_names()
{
    // Built once, on the first call, and not changed afterwards, so the c_str() pointers that
    // ui_lib_built_in_get_wave_name hands out stay valid.
    static const std::array<std::string, kSquareCount> names = [] {
        std::array<std::string, kSquareCount> n;
        for (int i = 0; i < kSquareCount; ++i) {
            char text[16];
            // Both ends are special because 2 * i would give 0 and 100 there. Between them index 1
            // gives SquareDuty02, 25 gives SquareDuty50 and 49 gives SquareDuty98.
            std::snprintf(text, sizeof text, "SquareDuty%02d", i == 0 ? 1 : i == kSquareCount - 1 ? 99 : 2 * i);
            n[static_cast<size_t>(i)] = text;
        }
        return n;
    }();
    return names;
}

// Takes the length from the array's type, so a count follows its name list by itself and a plain
// pointer does not compile. A list has to stay within 255 names to fit the result.
template <size_t N>
constexpr uint8_t count_of(const char* const (&)[N])
{
    return static_cast<uint8_t>(N);
}

struct category_t {
    const char* const* names;  // null: Square's, made on first use
    uint8_t count;
};
// A row's position is the category number, which kRuns, kEngineCategory and the slots in g_state
// also use; moving a row means changing those too. Square is row 5, between Trigo and Medical.
const category_t kCategories[UI_BUILT_IN_CATEGORY_COUNT] = {
    {kCommon, count_of(kCommon)},   {kMath, count_of(kMath)},   {kEngine, count_of(kEngine)},
    {kWindow, count_of(kWindow)},   {kTrigo, count_of(kTrigo)}, {nullptr, kSquareCount},
    {kMedical, count_of(kMedical)}, {kMod, count_of(kMod)},     {kFilter, count_of(kFilter)},
    {kDemo, count_of(kDemo)},
};

// The catalogue's numbers: in each run the numbers rise by one from entry
// to entry. A line a category, Square to Demo on the last.
struct run_t {
    // A run covers the indexes first_index to first_index + count - 1. For example {1, 8, 11, 109}
    // gives Math's entries 8 to 18 the numbers 109 to 119.
    uint8_t category, first_index, count, first_number;
};
// Two rules let a search stop at its first match, in either direction: a category's runs cover
// each of its indexes once (Math: 8 + 11 + 8 + 6 = 33 names), and no number lies in two runs. The
// order of the rows therefore does not matter. The highest number is 201, so all fit in a uint8_t.
const run_t kRuns[] = {
    {0, 0, 3, 2},    {0, 3, 1, 7},     {0, 4, 2, 5},    {0, 6, 2, 8},     {0, 8, 2, 51},
    {1, 0, 8, 10},   {1, 8, 11, 109},  {1, 19, 8, 18},  {1, 27, 6, 120},
    {2, 0, 5, 26},   {2, 5, 11, 53},   {2, 16, 13, 67},
    {3, 0, 8, 34},   {3, 8, 7, 140},
    {4, 0, 8, 42},   {4, 8, 14, 126},
    {5, 0, 51, 147}, {6, 0, 24, 85},   {7, 0, 5, 80},   {8, 0, 3, 64},    {9, 0, 4, 198},
};

// Has to stay the position of kEngine's row in kCategories.
constexpr uint8_t kEngineCategory = 2;
// Numbers no entry carries that still count as Engine's.
constexpr int kNoEntryFirst = 31, kNoEntryLast = 33;
constexpr int kModShapeArb = 6;  // the modulation's Arb shape in the UI's numbering

bool valid_category(uint8_t category) { return category < UI_BUILT_IN_CATEGORY_COUNT; }

// The selection state; everything 0 at start.
struct state_t {
    // The category being browsed; both apply functions take their wave from its focus.
    uint8_t curr_category = 0;
    // The category last taken for applying, which decides the menu; browsing alone leaves it as it
    // is.
    uint8_t applied_category = 0;
    int show_list_flag = 0;
    // One slot per category here and in the next two arrays, so switching categories keeps the
    // focus, count and page of the others.
    uint8_t focus_index[UI_BUILT_IN_CATEGORY_COUNT] = {};
    uint8_t wave_count[UI_BUILT_IN_CATEGORY_COUNT] = {};
    uint8_t page[UI_BUILT_IN_CATEGORY_COUNT] = {};
};
state_t g_state;

// Stores into the category's slot: 1, or 0 for a category above 9.
int store(uint8_t (&slots)[UI_BUILT_IN_CATEGORY_COUNT], uint8_t category, uint8_t value)
{
    if (!valid_category(category)) {
        return 0;
    }
    slots[category] = value;
    return 1;
}

// Stores a category: 1, or 0 for one above 9.
int store_category(uint8_t& slot, uint8_t category)
{
    if (!valid_category(category)) {
        return 0;
    }
    slot = category;
    return 1;
}

uint8_t read_slot(const uint8_t (&slots)[UI_BUILT_IN_CATEGORY_COUNT], uint8_t category)
{
    // The 0 for an invalid category looks the same as a stored 0.
    return valid_category(category) ? slots[category] : 0;
}

// The configuration's number for the current channel (0 when it cannot be read).
int cfg_number()
{
    // A failed read leaves this 0, which no run contains, so the lookups that follow fall back to
    // category 0, index 0.
    int number = 0;
    ui_lib_get_arb_current_wave_from_cfg(&number);
    return number;
}

// The current category's focused number, which becomes the applied category: 1 with it.
int take_focused_number(uint8_t* number)
{
    const uint8_t c = g_state.curr_category;
    // Set before the lookup, so it stays changed even when the focused index has no number and the
    // result is 0.
    g_state.applied_category = c;
    return ui_lib_built_in_get_wave_number(c, read_slot(g_state.focus_index, c), number);
}

}  // namespace

uint8_t ui_lib_built_in_get_category_size(uint8_t category)
{
    return valid_category(category) ? kCategories[category].count : 0;
}

const char* ui_lib_built_in_get_wave_name(uint8_t category, uint8_t index)
{
    // An invalid category has size 0, so this one test rejects a bad category and a bad index
    // before kCategories is read.
    if (index >= ui_lib_built_in_get_category_size(category)) {
        return nullptr;
    }
    const category_t& c = kCategories[category];
    return c.names != nullptr ? c.names[index] : square_names()[index].c_str();
}

// Finds the run that holds the index and adds the offset within it: Math's index 20 lies in {1,
// 19, 8, 18}, one past its start, and gets 19. When the result is 0, number is left unchanged.
int ui_lib_built_in_get_wave_number(uint8_t category, uint8_t index, uint8_t* number)
{
    if (number == nullptr) {
        return 0;
    }
    for (const run_t& r : kRuns) {
        // The first_index test cannot be dropped: the subtraction is done in int, so index 5
        // against a run starting at 8 gives -3, which would pass as less than the count.
        if (r.category == category && index >= r.first_index && index - r.first_index < r.count) {
            *number = static_cast<uint8_t>(r.first_number + (index - r.first_index));
            return 1;
        }
    }
    return 0;
}

// The reverse of ui_lib_built_in_get_wave_number: 110 lies in the run from 109 that starts at
// Math's index 8, giving category 1, index 9. Numbers 31 to 33 give Engine with index 0, and
// others outside the runs, such as 50, give 0 and 0. Either output may be null.
void ui_lib_built_in_find_number(int number, uint8_t* category, uint8_t* index)
{
    uint8_t c = 0, i = 0;
    if (number >= kNoEntryFirst && number <= kNoEntryLast) {
        c = kEngineCategory;
    }
    for (const run_t& r : kRuns) {
        if (number >= r.first_number && number - r.first_number < r.count) {
            c = r.category;
            i = static_cast<uint8_t>(r.first_index + (number - r.first_number));
            break;
        }
    }
    if (category != nullptr) {
        *category = c;
    }
    if (index != nullptr) {
        *index = i;
    }
}

uint8_t ui_lib_built_in_get_cfg_wave_category()
{
    uint8_t c = 0;
    ui_lib_built_in_find_number(cfg_number(), &c, nullptr);
    return c;
}

uint8_t ui_lib_built_in_get_cfg_wave_index()
{
    uint8_t i = 0;
    ui_lib_built_in_find_number(cfg_number(), nullptr, &i);
    return i;
}

int ui_lib_built_in_set_curr_category(uint8_t category) { return store_category(g_state.curr_category, category); }

uint8_t ui_lib_built_in_get_curr_category() { return g_state.curr_category; }

// The index is not tested against the category's size. With 40 stored for Demo, which has four
// entries, an apply function finds no number and returns 0.
int ui_lib_built_in_set_focus_index(uint8_t category, uint8_t index)
{
    return store(g_state.focus_index, category, index);
}

uint8_t ui_lib_built_in_get_focus_index(uint8_t category) { return read_slot(g_state.focus_index, category); }

int ui_lib_built_in_set_wave_count(uint8_t category, uint8_t count)
{
    return store(g_state.wave_count, category, count);
}

uint8_t ui_lib_built_in_get_wave_count(uint8_t category) { return read_slot(g_state.wave_count, category); }

int ui_lib_built_in_set_page(uint8_t category, uint8_t page) { return store(g_state.page, category, page); }

uint8_t ui_lib_built_in_get_page(uint8_t category) { return read_slot(g_state.page, category); }

int ui_lib_built_in_set_applied_category(uint8_t category)
{
    return store_category(g_state.applied_category, category);
}

uint8_t ui_lib_built_in_get_applied_category() { return g_state.applied_category; }

void ui_lib_built_in_set_show_list_flag(int flag) { g_state.show_list_flag = flag; }

int ui_lib_built_in_get_show_list_flag() { return g_state.show_list_flag; }

void ui_lib_built_in_update_wave_count()
{
    // curr_category is written only through store_category, so it is a valid row and the count is
    // its real size.
    const uint8_t c = g_state.curr_category;
    ui_lib_built_in_set_wave_count(c, ui_lib_built_in_get_category_size(c));
}

void ui_lib_built_in_sync_from_cfg()
{
    uint8_t c = 0, i = 0;
    // One read supplies both values, so category and index belong to the same wave; the two cfg
    // getters would each read the configuration again.
    ui_lib_built_in_find_number(cfg_number(), &c, &i);
    ui_lib_built_in_set_curr_category(c);
    ui_lib_built_in_set_focus_index(c, i);
    // Comes after the category is set, because it counts whichever category is current.
    ui_lib_built_in_update_wave_count();
}

void ui_lib_built_in_select_page(uint8_t category, uint8_t page)
{
    // Tested before anything is stored, so an invalid category leaves the whole state as it was.
    if (!valid_category(category)) {
        return;
    }
    ui_lib_built_in_set_page(category, page);
    ui_lib_built_in_set_curr_category(category);
    // Focus moves to the page's first entry, entry 0 for page 0. The product has to stay below 256
    // to survive the cast.
    ui_lib_built_in_set_focus_index(category, static_cast<uint8_t>(page * UI_BUILT_IN_PAGE_SIZE));
    ui_lib_built_in_update_wave_count();
}

int ui_lib_built_in_set_arb_to_bswv_wave()
{
    console_line("[DEBUG]%s:%d:%s()\n", "ui_lib_built_in_wave.cpp", __LINE__, __func__);
    uint8_t number = 0;
    // Without a number the configuration is not touched; otherwise its own result goes back to the
    // caller.
    if (take_focused_number(&number) != 1) {
        return 0;
    }
    return ui_lib_set_arb_current_wave_to_cfg(number);
}

int ui_lib_built_in_set_arb_to_mod_wave()
{
    uint8_t number = 0;
    if (take_focused_number(&number) != 1) {
        return 0;
    }
    // Kept until the end because the modulation screen is switched to the Arb shape and its button
    // updated whatever the configuration answered.
    const int result = cfg_if_set_mod_build_in_arb_wave(cfg_if_get_current_ch(), number);
    mod_ui_switch_mod_shape(kModShapeArb);
    mod_ui_update_menu_shape_focus_button();
    return result;
}

int ui_lib_built_in_get_category_menu(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    // Taken from the applied category, not the browsed one. Square up to 8 gives 12, category 9
    // gives 13 and the ones before Square give 11.
    const uint8_t c = g_state.applied_category;
    *menu_id = c >= UI_BUILT_IN_SQUARE && c <= 8 ? 12 : c == 9 ? 13 : 11;
    return 1;
}
