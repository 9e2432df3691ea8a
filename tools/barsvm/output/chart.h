// The chart of an evaluation: the closes with the buy and sell signals,
// below them the books' returns in percent of the capital, as a PNG, SVG or
// PDF file.
#ifndef BARSVM_TOOL_OUTPUT_CHART_H
#define BARSVM_TOOL_OUTPUT_CHART_H

#include <cstddef>
#include <string>
#include <vector>

// One line of the lower panel: per bar, in percent of the capital.
struct EquityLine {
    std::string name;
    std::vector<double> percent;
};

struct ChartData {
    std::string title;
    bool with_time = false;     // dates on the axis carry the time of day
    std::vector<double> stamp;  // time order
    std::vector<double> close;
    std::vector<double> signal;  // per bar: 1 buy, -1 sell, anything else none
    std::vector<EquityLine> equity;  // the model's book first
};

// Why no chart can be written to `path`, or an empty string: its extension
// names a format that is not drawn (.png, .svg and .pdf are; "-", standard
// output, takes a PNG), or this build draws no charts at all.
std::string chart_path_problem(const std::string &path);

// Draws the chart at width x height pixels (points for SVG and PDF) into
// `path`, in the format of its extension, replacing the file only once the
// whole of it is written.  Returns an empty string, or why not.
std::string write_chart(const ChartData &data, int width, int height, const std::string &path);

// The signals are drawn where they were given: a mark at each signal's
// bar, beside its close (a buy below, a sell above), when the chart has room
// for a mark at every bar (`slots` of them side by side); else, as a strip
// under the prices, the counts of buys and sells in each of at most `slots`
// runs of bars of equal length.  Never at a price the signals did not see.
struct SignalMark {
    size_t at;  // the bar
    bool buy;
};
struct SignalCount {
    size_t first, last;  // the run's bars
    int buys, sells;
};
bool marks_fit(size_t bars, size_t slots);
std::vector<SignalMark> signal_marks(const std::vector<double> &signal);
std::vector<SignalCount> signal_counts(const std::vector<double> &signal, size_t slots);

#endif
