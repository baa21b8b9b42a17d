/*
 * Charges every share to one process-wide atomic total, so that shares on different threads draw
 * on the same budget without a lock.
 */
#include "remote/wire_budget.h"

#include <atomic>

namespace {

std::atomic<size_t> g_used{0};

}  // namespace

bool wire_budget_share_t::resize(size_t n)
{
    if (n <= held_) {
        g_used.fetch_sub(held_ - n);
        held_ = n;
        return true;
    }
    const size_t more = n - held_;
    size_t used = g_used.load();
    do {
        // Compares by subtraction, since used + more could wrap.
        if (used > WIRE_BUDGET_BYTES || more > WIRE_BUDGET_BYTES - used) {
            return false;
        }
    } while (!g_used.compare_exchange_weak(used, used + more));
    held_ = n;
    return true;
}

