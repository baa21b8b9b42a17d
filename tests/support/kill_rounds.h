// Test support: the names of a kill test's rounds, each cut at a pass of a
// named step, counting only the writes of one file (any file when empty).
#pragma once

#include <cstddef>
#include <string>

namespace vek_test {

// "round 7 (cut at atomic.synced pass 1 of copy two.xml)": the round's
// line in the log and in its failures.
std::string cut_round_text(size_t round, const std::string& step, int pass, const std::string& file);

// "round_07_atomic_synced_pass1_copy_two": the round's case name, the file
// without its extension.
std::string cut_case_name(size_t round, const std::string& step, int pass, const std::string& file);

}  // namespace vek_test
