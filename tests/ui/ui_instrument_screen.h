// The screen of the built instrument against references painted in this
// process: the start-up painted here over a Config task of its own (the
// menus, the screens and the texts of a language, a menu opened, then any
// further drawing a test asks for) and a region of it kept; the
// instrument's frame buffer read until that region shows the same.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/vek_os.h"
#include "platform/plat.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/vxi11_instrument.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"

namespace ui_test {

// A region of the screen and its pixels, row by row.
struct reference_t {
    GUI_RECT bar;
    std::vector<GUI_COLOR> px;
};

// The start-up painted with the language and, with a menu, once that menu
// is opened; the draw job, when given, then draws more and names the
// region to keep (else the soft-key bar's).
inline reference_t paint_start_up(int language, int menu = -1,
                                  const std::function<void(GUI_RECT*)>& draw = {})
{
    reference_t ref{};
    vek_test::cfg_env_options o;
    o.with_timer = true;
    vek_test::start_config_task(o);
    vek_test::run_in_module(MOD_ID_UI, [&] {
        screen_t screen;
        pui_if_init();
        ui_if_set_curr_language(language);
        ui_if_menu_wm_creat_init();
        ui_if_run_widget_inits();
        ui_if_load_all_text_info();
        if (menu >= 0) {
            ui_lib_if_switch_menu(static_cast<uint16_t>(menu));
        }
        ui_if_get_wm_rect(&ref.bar, pui_get_menu_hwnd_by_id(0));
        if (draw) {
            draw(&ref.bar);
        }
        const shot_t shot = screen.show();
        for (int y = ref.bar.y0; y <= ref.bar.y1; ++y) {
            for (int x = ref.bar.x0; x <= ref.bar.x1; ++x) {
                ref.px.push_back(shot.at(x, y));
            }
        }
    });
    return ref;
}

template <class Base>
class instrument_screen_test : public vek_test::vxi11_instrument_test<Base> {
protected:
    void TearDown() override { this->stop(); }

    // The instrument's screen shows the reference's region (read until it
    // is there, within a generous minute); a failure keeps the screen.
    bool shows(const reference_t& ref)
    {
        const std::string app = plat_app_dir();
        bool same = false;
        for (int tries = 0; tries < 1200 && !same; ++tries) {
            plat_set_app_dir(this->dir->path());
            const shot_t shot;
            plat_set_app_dir(app);
            same = true;
            size_t i = 0;
            for (int y = ref.bar.y0; y <= ref.bar.y1 && same; ++y) {
                for (int x = ref.bar.x0; x <= ref.bar.x1 && same; ++x) {
                    same = shot.at(x, y) == ref.px[i++];
                }
            }
            if (!same) {
                gos_usleep(50000);
            }
        }
        if (!same) {
            plat_set_app_dir(this->dir->path());
            ADD_FAILURE() << keep_png();
            plat_set_app_dir(app);
        }
        return same;
    }
};

}  // namespace ui_test
