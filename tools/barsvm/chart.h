// The chart of an evaluation: the closes with the buy and sell signals
// above, the equity curve below, as a PNG file.
#ifndef BARSVM_TOOL_CHART_H
#define BARSVM_TOOL_CHART_H

#include <string>
#include <vector>

struct ChartData {
    std::string title;
    bool with_time = false;     // dates on the axis carry the time of day
    std::vector<double> stamp;  // time order
    std::vector<double> close;
    std::vector<double> signal;  // per bar: 1 buy, -1 sell, anything else none
    std::vector<double> equity;  // per bar, in points
};

// Draws the chart at width x height pixels into `path`, replacing it only
// once the whole file is written.  Returns an empty string, or why not.
std::string write_chart(const ChartData &data, int width, int height, const std::string &path);

#endif
