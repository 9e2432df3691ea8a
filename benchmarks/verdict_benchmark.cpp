// What the tool's verdict costs beside its models: every scored bar traded
// both ways with the model's, the majority's and buy and hold's books
// (score_steps), and the shuffle test of 1,000 shuffles, on the sample of
// daily bars (513 predicted) and on 30,000 hourly bars of a synthetic FX
// quote (29,466 predicted), with predictions drawn at random: the cost of
// the models themselves is evaluate_benchmark's.  All of it runs on one
// thread, so its CPU time is its wall time.
//
//   build/bench/benchmarks/verdict_benchmark --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
//   build/bench/benchmarks/verdict_benchmark --write-bars FILE
//       writes the 30,000 hourly bars as a CSV file that the tool reads
#include "engine/walk_forward.h"
#include "input/bar_file.h"
#include "input/dates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// A seeded random walk of an FX quote near 0.92 in four decimals, an hour
// a bar from Monday to Friday, each bar opening at the close before but
// for the week's first, which opens with a gap.
void write_fx_bars(const std::string &path, int count)
{
    std::mt19937 random(2024);
    std::normal_distribution<double> move(0.0, 0.0012), weekend(0.0, 0.003);
    std::uniform_real_distribution<double> wick(0.0, 0.001);
    auto quote = [](double price) { return std::round(price * 1e4) / 1e4; };
    FILE *file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "Date,Open,High,Low,Close\n");
    double stamp = 1704067200.0, close = 0.92;  // Monday 2024-01-01 00:00 UTC
    for (int k = 0; k < count; k++) {
        bool after_weekend = false;
        while ((long long)(stamp / 86400.0 + 3) % 7 >= 5) {  // 1970-01-01 was a Thursday
            stamp += 3600.0;
            after_weekend = true;
        }
        const double open = quote(after_weekend ? close + weekend(random) : close);
        close = quote(open + move(random));
        const double high = quote(std::max(open, close) + wick(random));
        const double low = quote(std::min(open, close) - wick(random));
        std::fprintf(file, "%s,%.4f,%.4f,%.4f,%.4f\n", format_stamp(stamp, true).c_str(), open,
                     high, low, close);
        stamp += 3600.0;
    }
    std::fclose(file);
}

struct Case {
    History history;
    Settings settings;
    WalkForwardPlan plan;
    Predictions predictions;
};

// The walk-forward of evaluate's defaults, its predictions at random.
Case case_of(const std::string &path)
{
    Case c;
    const BarFile file = read_bar_file(path);
    c.history = build_history(file, default_series());
    c.settings.point_size = smallest_price_step(file);
    c.plan.first = first_predictable(c.history, c.plan.history_bars);
    std::mt19937 random(7);
    const double labels[3] = {1.0, -1.0, -2.0};
    for (int k = 0; k < step_count(c.plan); k++) {
        const StepBars bars = step_bars(c.plan, k);
        std::vector<double> model;
        for (int index = bars.newest; index <= bars.point; index++)
            model.push_back(labels[random() % 3]);
        c.predictions.push_back(model);
    }
    return c;
}

const Case &case_at(int which)
{
    static Case cases[2];
    if (cases[which].history.size() > 0)
        return cases[which];
    if (which == 0) {
        cases[0] = case_of(BARSVM_SAMPLE_BARS);
    } else {
        const std::string fx = (std::filesystem::temp_directory_path() /
                                ("barsvm-verdict-" + std::to_string(getpid()) + ".csv"))
                                   .string();
        write_fx_bars(fx, 30000);
        cases[1] = case_of(fx);
        std::remove(fx.c_str());
    }
    return cases[which];
}

void ScoreSteps(benchmark::State &state)
{
    const Case &c = case_at((int)state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            score_steps(c.history, c.settings, DistanceRules(), c.plan, c.predictions));
    state.counters["bars"] = (double)(c.plan.first + 1);
}

void Shuffles(benchmark::State &state)
{
    const Case &c = case_at((int)state.range(0));
    Evaluation e = score_steps(c.history, c.settings, DistanceRules(), c.plan, c.predictions);
    for (auto _ : state) {
        shuffle_signals(e, {1000, 1});
        benchmark::DoNotOptimize(e.shuffled.p_value);
    }
    state.counters["bars"] = (double)e.scored.size();
}

}  // namespace

// 0: the sample, 1: the 30,000 hourly bars.
BENCHMARK(ScoreSteps)->ArgName("bars")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Shuffles)->ArgName("bars")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-bars") == 0) {
        write_fx_bars(argv[2], 30000);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
