// The entry of every test program.
//
// Tests leave the tasks they started running (nothing stops them), so the
// program ends as the instrument does: without destroying static state
// under a task that may still be using it. Handlers registered with
// at_quick_exit (the own port mapper's stop) still run; under
// AddressSanitizer the leak check runs first, as it would at exit. The
// folders kept to the end go when every test passed; after a failure they
// stay, to be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/support/app_dir.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // ends the program with its report when it finds a leak
#endif
    vek_test::remove_kept_folders(rc == 0);
    std::quick_exit(rc);
}
