// The exit's clean-up while tasks are blocked: senders waiting for the reply
// to a synchronous request, a handler still at work, a receiver waiting on
// its empty queue. The process prints its clean-up lines and ends with
// status 0, and nothing touches a semaphore or a queue after it is gone.
#include <signal.h>
#include <sys/msg.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/message.h"
#include "core/module.h"
#include "core/vek_os.h"

namespace {

std::atomic<bool> g_exit_began{false};
std::atomic<int> g_handling{0};

// Holds the Config task in its handler until the exit has begun, so the
// senders stay blocked on their replies; then answers at once.
class held_msg_t : public deal_message_t {
public:
    int deal_message(message_envelope_t*) override
    {
        ++g_handling;
        while (!g_exit_began) {
            gos_usleep(1000);
        }
        return 0;
    }
};

held_msg_t g_held;
message_id_holder_t g_held_id{0};

void* receiver_body(void*)
{
    message_receive_t receiver;
    for (int source : {MOD_ID_UI, MOD_ID_DEV, MOD_ID_USBTMC}) {
        receiver.add_source_module(source);
    }
    receiver.set_module_id(mod_if_current_id());
    if (mod_if_current_id() == MOD_ID_CONFIG) {
        g_held_id = receiver.register_message(&g_held);
    }
    for (;;) {
        receiver.receive_message(MSG_NOERROR, 0);
    }
    return nullptr;
}

std::atomic<long> g_sender_tid[MOD_TABLE_SIZE];

void* sender_body(void*)
{
    g_sender_tid[mod_if_current_id()] = syscall(SYS_gettid);
    // Asks again and again: once the exit has begun the requests are served
    // at once, while the clean-up closes the semaphores under them.
    for (;;) {
        int record = 0;
        message_send_t(MOD_ID_CONFIG).send_sync(message_wait_for_id(&g_held_id), &record, 0);
    }
    return nullptr;
}

// The scheduler's state of a thread of this process ('S': asleep).
char thread_state(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

void wait_until_asleep(int module)
{
    while (g_sender_tid[module] == 0 || thread_state(g_sender_tid[module]) != 'S') {
        gos_usleep(1000);
    }
}

void mark_exit() { g_exit_began = true; }

[[noreturn]] void stop_with_blocked_tasks()
{
    dup2(STDERR_FILENO, STDOUT_FILENO);  // the clean-up lines, where the death test reads
    mod_if_clear_table();
    mod_if_init_main_record();
    mod_if_register(MOD_ID_CONFIG, 1, 1, "Config", nullptr, receiver_body, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", nullptr, receiver_body, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_UI, 2, 1, "ui_task", nullptr, sender_body, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_DEV, 2, 1, "dev_thread", nullptr, sender_body, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_USBTMC, 2, 1, "USBTMC", nullptr, sender_body, MOD_POLICY_OTHER);
    mod_if_add_cleanup(mark_exit);
    mod_if_create_ipc();
    mod_if_start_groups();

    // One sender's request is in the handler, the others wait in the queue;
    // all three are asleep waiting for their replies.
    for (int module : {MOD_ID_UI, MOD_ID_DEV, MOD_ID_USBTMC}) {
        wait_until_asleep(module);
    }
    while (g_handling == 0) {
        gos_usleep(1000);
    }
    mod_if_exit_handler(SIGTERM);
    std::abort();  // not reached: the handler ends the process
}

TEST(ShutdownDeathTest, BlockedSynchronousRequestsDoNotHoldUpTheExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(stop_with_blocked_tasks(), ::testing::ExitedWithCode(0),
                "mod_if_exit_handler:signal=15\n"
                "Clean Up Ready!\n"
                "Clean Up - Main Thread\n"
                "Clean Up - Config\n"
                "Clean Up - ui_task\n"
                "Clean Up - SCPI\n"
                "Clean Up - USBTMC\n"
                "Clean Up - dev_thread\n"
                "Clean Up Over!\n$");
}

}  // namespace
