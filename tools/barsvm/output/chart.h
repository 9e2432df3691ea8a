// The chart of an evaluation: the closes with the buy and sell signals
// above, the equity curve below, as a PNG, SVG or PDF file.
#ifndef BARSVM_TOOL_OUTPUT_CHART_H
#define BARSVM_TOOL_OUTPUT_CHART_H

#include <cstddef>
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

// Why no chart can be written to `path`, or an empty string: its extension
// names a format that is not drawn (.png, .svg and .pdf are; "-", standard
// output, takes a PNG), or this build draws no charts at all.
std::string chart_path_problem(const std::string &path);

// Draws the chart at width x height pixels (points for SVG and PDF) into
// `path`, in the format of its extension, replacing the file only once the
// whole of it is written.  Returns an empty string, or why not.
std::string write_chart(const ChartData &data, int width, int height, const std::string &path);

// One mark on the price line: the buy or sell signals of bars first ...
// last, drawn at bar `at`, beside `price`.
struct SignalMark {
    size_t first, last, at;
    bool buy;
    double price;
};

// The marks of a chart with room for `slots` of them side by side: the bars
// are cut into at most `slots` runs of equal length, and each run has one
// buy mark, below its lowest close, and one sell mark, above its highest,
// when it holds such signals; on a short chart each signal is a run of its
// own, marked at its close.  So the marks never cover the line, however
// many bars there are.
std::vector<SignalMark> signal_marks(const std::vector<double> &close,
                                     const std::vector<double> &signal, size_t slots);

#endif
