// The Windows build draws no charts: cairo, which draws them, has no
// Windows build among Debian's packages.
#include "output/chart.h"

namespace {

const char *const unavailable =
    "charts need the Linux build of barsvm (cairo, which draws them, has no Windows build)";

}  // namespace

std::string chart_path_problem(const std::string &)
{
    return unavailable;
}

std::string write_chart(const ChartData &, int, int, const std::string &)
{
    return unavailable;
}
