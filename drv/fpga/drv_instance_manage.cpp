/*
 * Keeps one driver object per family and series and hands out the one matching the series chosen
 * from the product id. The free functions at the end forward to the single manager, whose atomic
 * series number decides each lookup. That number is read afresh at each lookup, so the series must
 * be selected before callers keep a pointer: one fetched earlier belongs to the default series and
 * does not follow the choice.
 */
#include "drv/fpga/drv_instance_manage.h"

#include <strings.h>

#include <glog/logging.h>

#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_version.h"
#include "drv/wave/drv_wave_data.h"
#include "drv/wave/drv_wave_manage.h"
#include "platform/board_io.h"

namespace {

// The length is tested first, so an id shorter than the prefix fails; "mirel-2" matches "MIREL".
bool has_prefix(const std::string& id, const char* prefix)
{
    size_t n = std::char_traits<char>::length(prefix);
    return id.size() >= n && strncasecmp(id.c_str(), prefix, n) == 0;
}

// One object per family and series, each built on first use.
template <typename mirel, typename tovan, typename base>
base* pick(int series)
{
    // The first call for a family constructs both objects, whichever series is asked for. Later
    // calls return the same addresses, so callers must not delete them.
    static mirel m;
    static tovan t;
    return series == DRV_SERIES_TOVAN ? static_cast<base*>(&t) : static_cast<base*>(&m);
}

}  // namespace

drv_instance_manage_t& drv_instance_manage_t::get_instance()
{
    static drv_instance_manage_t instance;
    return instance;
}

int drv_instance_manage_t::select_series(const std::string& product_id)
{
    int series = DRV_SERIES_DEFAULT;
    if (has_prefix(product_id, "MIREL")) {
        series = DRV_SERIES_MIREL;
    } else if (has_prefix(product_id, "TOVAN")) {
        series = DRV_SERIES_TOVAN;
    } else {
        LOG(WARNING) << "product id \"" << product_id << "\" names no series; the default series is used";
    }
    series_.store(series);
    // An unknown id reaches the board as the default series too, so board and driver lookups
    // agree.
    board_io().board_series(series);
    LOG(INFO) << "hardware series " << (series == DRV_SERIES_TOVAN ? "tovan" : "mirel");
    return series;
}

drv_fpga_t* drv_instance_manage_t::get_fpga()
{
    return pick<drv_fpga_mirel_t, drv_fpga_tovan_t, drv_fpga_t>(get_series());
}

drv_wave_data_t* drv_instance_manage_t::get_wave_data()
{
    return pick<drv_wave_data_mirel_t, drv_wave_data_tovan_t, drv_wave_data_t>(get_series());
}

drv_wave_manage_t* drv_instance_manage_t::get_wave_manage()
{
    return pick<drv_wave_manage_mirel_t, drv_wave_manage_tovan_t, drv_wave_manage_t>(get_series());
}

drv_version_t* drv_instance_manage_t::get_version()
{
    return pick<drv_version_mirel_t, drv_version_tovan_t, drv_version_t>(get_series());
}

int drv_select_series(const std::string& product_id)
{
    return drv_instance_manage_t::get_instance().select_series(product_id);
}

int drv_get_series()
{
    return drv_instance_manage_t::get_instance().get_series();
}

drv_fpga_t* drv_get_fpga()
{
    return drv_instance_manage_t::get_instance().get_fpga();
}

drv_wave_data_t* drv_get_wave_data()
{
    return drv_instance_manage_t::get_instance().get_wave_data();
}

drv_wave_manage_t* drv_get_wave_manage()
{
    return drv_instance_manage_t::get_instance().get_wave_manage();
}

drv_version_t* drv_get_version()
{
    return drv_instance_manage_t::get_instance().get_version();
}
