/*
 * Composes round names in two forms, free text for logs and an identifier for case names; the cut
 * variants only assemble the description and leave the numbering and character replacement to the
 * general functions.
 */
#include "tests/support/kill_rounds.h"

#include <cctype>

namespace vek_test {

std::string round_text(size_t round, const std::string& what)
{
    return "round " + std::to_string(round) + " (" + what + ")";
}

std::string round_case_name(size_t round, const std::string& what)
{
    std::string name = (round < 10 ? "round_0" : "round_") + std::to_string(round) + "_" + what;
    for (char& c : name) {
        // The cast matters: isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::string cut_round_text(size_t round, const std::string& step, int pass, const std::string& file)
{
    return round_text(round, "cut at " + step + " pass " + std::to_string(pass) + (file.empty() ? "" : " of " + file));
}

std::string cut_case_name(size_t round, const std::string& step, int pass, const std::string& file)
{
    // Without a dot rfind gives npos, and substr keeps the whole name.
    return round_case_name(round, step + "_pass" + std::to_string(pass) +
                                      (file.empty() ? "" : "_" + file.substr(0, file.rfind('.'))));
}

}  // namespace vek_test
