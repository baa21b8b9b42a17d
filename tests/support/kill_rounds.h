// Test support: the names of the rounds of a test split into one case a
// round, each round named by what it does; a kill test's round by the pass
// of a named step it cuts, counting only the writes of one file (any file
// when empty).
#pragma once

#include <cstddef>
#include <string>

namespace vek_test {

// "round 7 (a torn file)": the round's line in the log and in its failures.
std::string round_text(size_t round, const std::string& what);

// "round_07_a_torn_file": the round's case name, each character that is no
// letter or digit as '_'.
std::string round_case_name(size_t round, const std::string& what);

// "round 7 (cut at atomic.synced pass 1 of copy two.xml)".
std::string cut_round_text(size_t round, const std::string& step, int pass, const std::string& file);

// "round_07_atomic_synced_pass1_copy_two": the file without its extension.
std::string cut_case_name(size_t round, const std::string& step, int pass, const std::string& file);

}  // namespace vek_test
