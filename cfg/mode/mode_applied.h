// What a channel mode's update last applied it from, within the change that
// applied it (cfg_current_change): the carrier's values its programming
// follows and its own values that the update clamps to them, as they were
// before the update. The carrier's re-check chain runs the mode's update
// after every frequency set, also when the change has just applied the mode
// for the same carrier (a run mode switched on re-sets the carrier
// frequency); that update applies again only when something it starts from
// moved, so a clamp that gives another value at each pass (a range whose
// minimum lies above its maximum) passes as often as before. Copying the
// owner copies nothing and forgets what the destination was applied from,
// so a channel copied onto the other is applied again.
#pragma once

#include <array>

#include "cfg/task/cfg_msg.h"

class mode_applied_t {
public:
    using inputs_t = std::array<double, 7>;

    mode_applied_t() = default;
    mode_applied_t(const mode_applied_t&) {}
    mode_applied_t& operator=(const mode_applied_t&)
    {
        forget();
        return *this;
    }

    void note(const inputs_t& inputs)
    {
        change_ = cfg_current_change();
        inputs_ = inputs;
    }
    // True when this change applied the mode with these inputs already.
    bool holds(const inputs_t& inputs) const
    {
        return change_ != 0 && change_ == cfg_current_change() && inputs_ == inputs;
    }
    void forget() { change_ = 0; }

private:
    unsigned long change_ = 0;
    inputs_t inputs_{};
};
