// What the key and touch tasks ask of the device services, which sit beside
// the drivers: main.cpp installs the functions before the tasks start. A
// function left null is skipped (a source module is then not added; touch
// counts as supported).
#pragma once

struct drv_panel_hooks_t {
    // Lets the device task accept requests from the module.
    void (*add_source_module)(int module_id) = nullptr;
    // 1 unless the unit's customisation says it has a touch panel.
    int (*touch_unsupported)() = nullptr;
};

void drv_panel_hooks_install(const drv_panel_hooks_t& hooks);
drv_panel_hooks_t drv_panel_hooks();
