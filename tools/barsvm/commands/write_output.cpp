/*
 * Helpers for the end of a command: they open the stream for its results, write the optional JSON
 * and chart files, and turn the state of that stream into an exit status. An empty path in the
 * options means that the file was not asked for. A file that cannot be written throws RunFailure,
 * while a failing result stream is reported by finish_output's return value.
 */
#include "commands/command_steps.h"

#include "cli/errors.h"
#include "output/chart.h"
#include "output/console.h"

#include <cerrno>
#include <cstring>

FILE *open_output(const Options &o)
{
    return open_tool_output(o.verbose, o.json == "-" || o.chart == "-");
}

int finish_output(FILE *out)
{
    // The flush brings out errors of text still in the buffer, such as a full disk; ferror adds
    // those of earlier writes.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(stderr, "barsvm: cannot write the results: %s\n", std::strerror(errno));
        return EXIT_RUN_FAILED;
    }
    return EXIT_DONE;
}

void write_json(const Options &o, const Json &json, FILE *out)
{
    if (o.json.empty())
        return;
    // An empty string means success; otherwise it holds the cause, which goes into the exception.
    std::string failure = write_json_file(o.json, json);
    if (!failure.empty())
        throw RunFailure("cannot write " + o.json + ": " + failure);
    std::fprintf(out, "  json:  %s\n", o.json.c_str());
}

void write_evaluation_chart(const Options &o, const History &history, const Evaluation &evaluation,
                            const std::string &title, FILE *out)
{
    if (o.chart.empty())
        return;
    ChartData chart;
    chart.title = title;
    chart.with_time = history.has_time;
    chart.equity = {{"model", evaluation.outcome.book.equity},
                    {"majority label", evaluation.majority_outcome.book.equity},
                    {"buy and hold", evaluation.outcome.buy_and_hold.book.equity}};
    // One entry per predicted bar in each vector, so stamps, closes and signals stay aligned;
    // bar.index counts in the history's arrays.
    for (const PredictedBar &bar : evaluation.bars) {
        chart.stamp.push_back(history.stamp[(size_t)bar.index]);
        chart.close.push_back(history.close[(size_t)bar.index]);
        chart.signal.push_back(bar.prediction);
    }
    std::string failure = write_chart(chart, o.width, o.height, o.chart);
    if (!failure.empty())
        throw RunFailure("cannot write " + o.chart + ": " + failure);
    std::fprintf(out, "  chart: %s\n", o.chart.c_str());
}
