// Whole runs of Example5 against libsvm alone on the same rows, side by
// side in one run: a training run (rows, scaling, training, model file)
// against svm_train plus svm_save_model, and a prediction run (rows,
// scaling, model load, predictions) against the library's model load
// (model_file_load: its check and svm_load_model) plus svm_predict for
// every row; libsvm alone trains with the library's parameters
// (training_parameters_fill); the library's runs at 1, 2 and 4 threads
// (BARSVM_THREADS).  libsvm alone's training is Debian's svm.cpp without
// the library's patches (libsvm_alone.h), on one thread.  After the usual
// table a summary gives the medians as ratios: the library's wall time
// against libsvm alone's and against its own on one thread, the CPU time
// of the whole process during the call (cpu_ms, all threads) against
// libsvm alone's, and the heap's high-water marks during the call
// (peak_MB; for libsvm alone with the rows it is handed, which the
// benchmark builds beforehand).
//
//   scripts/benchmark.sh [--benchmark_filter=Training ...]
#include "barsvm.h"
#include "heap_peak.h"
#include "libsvm_alone.h"
#include "test_support.h"

#include "driver/rows.h"
#include "model/model_file.h"
#include "model/training.h"
#include "scaling/scaling.h"

#include <benchmark/benchmark.h>
#include <svm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const int HORIZON = RunArgs().horizon;
const int SCALING_METHOD = RunArgs().scaling_method;

// libsvm reports its training progress on stdout; keep it out of the table.
void quiet_stdout()
{
    svm_set_print_string_function([](const char *) {});
    libsvm_alone_svm_set_print_string_function([](const char *) {});
}

void threads_set(int threads)
{
    setenv("BARSVM_THREADS", std::to_string(threads).c_str(), 1);
}

// The bars and arguments of a training run of `rows` rows, or a prediction
// run of as many.
struct Runs {
    ScratchDir scratch;
    Bars bars;
    RunArgs training, prediction;

    explicit Runs(int rows) : bars(random_bars(rows + HORIZON + 2, 1))
    {
        training.history_bars = training.predict_bars = rows + HORIZON + 2;
        training.base_name = scratch.file("library");
        training.run_mode = BARSVM_TRAIN;
        prediction = training;
        prediction.predict_bars = rows + 2;
        prediction.run_mode = BARSVM_PREDICT;
    }
    std::string model_file() const { return training.base_name + ".mod"; }
};

// The rows of a run as Example5 builds and scales them.
struct ScaledRows {
    struct run_data data = {0, 0, nullptr, nullptr, nullptr, nullptr};
    ~ScaledRows() { run_data_free(&data); }
};

struct host_bars host_bars_of(const Bars &bars)
{
    struct host_bars host = {bars.stamp.data(), bars.entry.data(), bars.low.data(),
                             bars.high.data(), {}};
    for (int s = 0; s < SERIES_COUNT; s++)
        host.series[s] = bars.series[s].data();
    return host;
}

bool training_rows_build(ScaledRows *rows, const Runs &runs)
{
    struct host_bars host = host_bars_of(runs.bars);
    struct label_rule rule = label_rule_from_points(
        HORIZON, runs.training.stop_points, runs.training.target_points,
        runs.training.point_size, runs.training.spread_points);
    rows->data.training_rows = runs.training.history_bars - HORIZON - 2;
    if (rows_build_training(&rows->data, &host, &rule, runs.training.point_size) != 0)
        return false;
    svm_normalize_sample(rows->data.training_matrix, FEATURE_COUNT, rows->data.training_rows,
                         SCALING_METHOD, 0, "");
    return true;
}

bool prediction_rows_build(ScaledRows *rows, const Runs &runs)
{
    struct host_bars host = host_bars_of(runs.bars);
    rows->data.prediction_rows = runs.prediction.predict_bars - 2;
    if (rows_build_prediction(&rows->data, &host, runs.prediction.point_size) != 0)
        return false;
    svm_normalize_test(nullptr, rows->data.prediction_matrix, FEATURE_COUNT, 0,
                       rows->data.prediction_rows, SCALING_METHOD, 0, "");
    return true;
}

// What the timed calls of a benchmark took besides their wall time.
struct Usage {
    size_t peak_bytes = 0;   // the highest of the heap's high-water marks
    double cpu_seconds = 0;  // the process's, all threads, over all calls
};

double process_cpu_seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Times one call, in seconds of wall time, and adds to usage.
template <class Call> double timed(Call call, Usage *usage)
{
    heap_peak_start();
    double cpu_start = process_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    call();
    auto end = std::chrono::steady_clock::now();
    usage->cpu_seconds += process_cpu_seconds() - cpu_start;
    size_t bytes = heap_peak_bytes();
    if (bytes > usage->peak_bytes)
        usage->peak_bytes = bytes;
    return std::chrono::duration<double>(end - start).count();
}

// The counters of usage; extra_bytes are held besides the heap's mark.
void usage_counters(benchmark::State &state, const Usage &usage, size_t extra_bytes = 0)
{
    state.counters["peak_MB"] = (double)(usage.peak_bytes + extra_bytes) / (1 << 20);
    state.counters["cpu_ms"] = benchmark::Counter(usage.cpu_seconds * 1e3,
                                                  benchmark::Counter::kAvgIterations);
}

void Training(benchmark::State &state)
{
    quiet_stdout();
    threads_set((int)state.range(1));
    Runs runs((int)state.range(0));
    Usage usage;
    for (auto _ : state) {
        int result = 0;
        state.SetIterationTime(
            timed([&] { result = run_example5(runs.bars, runs.training, nullptr); }, &usage));
        if (result != 0)
            state.SkipWithError("training run failed");
    }
    usage_counters(state, usage);
}

void TrainingLibsvm(benchmark::State &state)
{
    quiet_stdout();
    Runs runs((int)state.range(0));
    ScaledRows rows;
    struct training_set set;
    if (!training_rows_build(&rows, runs) ||
        training_set_build(&set, rows.data.label_vector, rows.data.training_matrix,
                           FEATURE_COUNT, rows.data.training_rows) != 0) {
        state.SkipWithError("no rows");
        return;
    }
    struct svm_parameter param;
    training_parameters_fill(&param, runs.training.svm_c, runs.training.svm_gamma, FEATURE_COUNT);
    std::string model_file = runs.scratch.file("libsvm.mod");
    Usage usage;
    for (auto _ : state) {
        int result = 0;
        state.SetIterationTime(timed(
            [&] {
                struct svm_model *model = libsvm_alone_svm_train(&set.problem, &param);
                result = libsvm_alone_svm_save_model(model_file.c_str(), model);
                libsvm_alone_svm_free_and_destroy_model(&model);
            },
            &usage));
        if (result != 0)
            state.SkipWithError("svm_save_model failed");
    }
    // libsvm alone holds its rows as well: the problem it is handed.
    usage_counters(state, usage,
                   training_node_count(rows.data.training_matrix, FEATURE_COUNT,
                                       rows.data.training_rows) *
                           sizeof(svm_node) +
                       (size_t)set.problem.l * (sizeof(double) + sizeof(svm_node *)));
    // The same rows: the library's model is libsvm's, byte for byte.
    threads_set(1);
    if (run_example5(runs.bars, runs.training, nullptr) != 0 ||
        read_file(runs.model_file()) != read_file(model_file))
        state.SkipWithError("the library's model differs from libsvm's");
    training_set_free(&set);
}

void Prediction(benchmark::State &state)
{
    quiet_stdout();
    threads_set((int)state.range(1));
    Runs runs((int)state.range(0));
    if (run_example5(runs.bars, runs.training, nullptr) != 0) {
        state.SkipWithError("training run failed");
        return;
    }
    std::vector<double> predictions((size_t)runs.prediction.predict_bars);
    Usage usage;
    for (auto _ : state) {
        int result = 0;
        state.SetIterationTime(timed(
            [&] { result = run_example5(runs.bars, runs.prediction, predictions.data()); },
            &usage));
        if (result != 0)
            state.SkipWithError("prediction run failed");
    }
    usage_counters(state, usage);
}

void PredictionLibsvm(benchmark::State &state)
{
    quiet_stdout();
    threads_set(1);
    Runs runs((int)state.range(0));
    ScaledRows rows;
    if (run_example5(runs.bars, runs.training, nullptr) != 0 ||
        !prediction_rows_build(&rows, runs)) {
        state.SkipWithError("no model or rows");
        return;
    }
    // Dense node rows, as the library hands them to libsvm.
    const int count = rows.data.prediction_rows;
    std::vector<svm_node> nodes((size_t)count * (FEATURE_COUNT + 1));
    for (int i = 0; i < count; i++) {
        svm_node *row = &nodes[(size_t)i * (FEATURE_COUNT + 1)];
        for (int j = 0; j < FEATURE_COUNT; j++)
            row[j] = {j + 1, rows.data.prediction_matrix[i][j]};
        row[FEATURE_COUNT] = {-1, 0.0};
    }
    std::vector<double> predictions((size_t)count);
    const std::string model_file = runs.model_file();
    Usage usage;
    for (auto _ : state) {
        state.SetIterationTime(timed(
            [&] {
                struct svm_model *model = nullptr;
                if (model_file_load(model_file.c_str(), &model) != 0)
                    return;
                for (int i = 0; i < count; i++)
                    predictions[(size_t)i] =
                        svm_predict(model, &nodes[(size_t)i * (FEATURE_COUNT + 1)]);
                svm_free_and_destroy_model(&model);
            },
            &usage));
    }
    // libsvm alone holds its rows as well: the node rows it is handed.
    usage_counters(state, usage, nodes.size() * sizeof(svm_node));
    // The same model and rows: the library predicts what libsvm predicts.
    std::vector<double> library((size_t)runs.prediction.predict_bars);
    if (run_example5(runs.bars, runs.prediction, library.data()) != 0 ||
        !std::equal(predictions.begin(), predictions.end(), library.begin()))
        state.SkipWithError("the library's predictions differ from libsvm's");
}

const std::vector<int64_t> TRAINING_ROWS = {5000, 10000};
const std::vector<int64_t> PREDICTION_ROWS = {5000};
const std::vector<int64_t> THREADS = {1, 2, 4};

// The console table, then the medians of the repetitions as ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            // With one repetition the run itself stands for its median.
            Median &median = medians[run.run_name.function_name + "/" + run.run_name.args];
            if (run.run_type == Run::RT_Aggregate || median.seconds == 0) {
                median.seconds = run.GetAdjustedRealTime() / 1e3;
                median.peak_MB = counter(run, "peak_MB");
                median.cpu_seconds = counter(run, "cpu_ms") / 1e3;
            }
        }
    }

    void print_summary() const
    {
        if (medians.empty())
            return;
        std::printf("\nMedians (ratios of medians); libsvm alone runs on one thread.  x_libsvm:\n"
                    "wall time over libsvm alone's, x_1_thr: over the library's on one thread,\n"
                    "cpu_ms: the process's CPU time, all threads, cpu_x: over libsvm alone's.\n");
        summary("Training", "TrainingLibsvm", TRAINING_ROWS);
        summary("Prediction", "PredictionLibsvm", PREDICTION_ROWS);
    }

private:
    struct Median {
        double seconds = 0, cpu_seconds = 0, peak_MB = 0;
    };
    std::map<std::string, Median> medians;

    static double counter(const Run &run, const char *name)
    {
        auto found = run.counters.find(name);
        return found != run.counters.end() ? found->second.value : 0;
    }

    const Median *find(const std::string &name) const
    {
        auto found = medians.find(name);
        return found != medians.end() && found->second.seconds > 0 ? &found->second : nullptr;
    }

    void summary(const char *library, const char *alone, const std::vector<int64_t> &row_counts) const
    {
        std::printf("\n%-10s %6s %7s %9s %9s %8s %7s %9s %9s %6s %8s %8s\n", library, "rows",
                    "threads", "time_ms", "libsvm_ms", "x_libsvm", "x_1_thr", "cpu_ms",
                    "libsvm_cpu", "cpu_x", "peak_MB", "x_libsvm");
        for (int64_t rows : row_counts) {
            const Median *base = find(std::string(alone) + "/" + std::to_string(rows));
            const Median *serial = find(std::string(library) + "/" + std::to_string(rows) + "/1");
            for (int64_t threads : THREADS) {
                const Median *run = find(std::string(library) + "/" + std::to_string(rows) +
                                         "/" + std::to_string(threads));
                if (run == nullptr || base == nullptr || serial == nullptr)
                    continue;
                std::printf("%-10s %6lld %7lld %9.1f %9.1f %8.3f %7.3f %9.1f %9.1f %6.3f %8.1f "
                            "%8.3f\n",
                            "", (long long)rows, (long long)threads, run->seconds * 1e3,
                            base->seconds * 1e3, run->seconds / base->seconds,
                            run->seconds / serial->seconds, run->cpu_seconds * 1e3,
                            base->cpu_seconds * 1e3,
                            base->cpu_seconds > 0 ? run->cpu_seconds / base->cpu_seconds : 0.0,
                            run->peak_MB, base->peak_MB > 0 ? run->peak_MB / base->peak_MB : 0.0);
            }
        }
    }
};

}  // namespace

BENCHMARK(Training)
    ->ArgsProduct({TRAINING_ROWS, THREADS})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TrainingLibsvm)->ArgsProduct({TRAINING_ROWS})->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Prediction)
    ->ArgsProduct({PREDICTION_ROWS, THREADS})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PredictionLibsvm)->ArgsProduct({PREDICTION_ROWS})->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
