#include "tests/support/kill_rounds.h"

#include <cctype>

namespace vek_test {

std::string cut_round_text(size_t round, const std::string& step, int pass, const std::string& file)
{
    return "round " + std::to_string(round) + " (cut at " + step + " pass " + std::to_string(pass) +
           (file.empty() ? "" : " of " + file) + ")";
}

std::string cut_case_name(size_t round, const std::string& step, int pass, const std::string& file)
{
    std::string name = (round < 10 ? "round_0" : "round_") + std::to_string(round) + "_" + step + "_pass" +
                       std::to_string(pass);
    if (!file.empty()) {
        name += "_" + file.substr(0, file.rfind('.'));
    }
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

}  // namespace vek_test
