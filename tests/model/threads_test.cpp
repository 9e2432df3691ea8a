// Runs on several threads: the models and predictions at any thread count
// are the serial ones byte for byte, hosts calling from many threads at once
// get them too, and no thread of the library outlives its call.
#include "barsvm.h"

#include "alloc_failure.h"

#include "libsvm/kernel_columns.h"
#include "libsvm/solver_ranges.h"
#include "platform/platform.h"
#include "model/training.h"
#include "threads/thread_team.h"
#include "threads/threads_at_work.h"
#include "model_test_data.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#endif

namespace {

#ifndef _WIN32
// The threads of this process.
int thread_total()
{
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (struct dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}
#endif

// Rows enough that the solver's loops and the kernel columns are split
// among threads.
const int SPLIT_ROWS = std::max<int>(SOLVER_SPLIT_MIN, KERNEL_COLUMN_SPLIT_MIN);

// Two classes, so that libsvm solves one problem of every row.
Samples two_class_samples()
{
    Samples samples = three_class_samples(SPLIT_ROWS + 200, 8);
    for (int i = 0; i < samples.rows(); i++)
        samples.labels[(size_t)i] = samples.row(i)[0] + samples.row(i)[1] > 0.0 ? 1.0 : -1.0;
    return samples;
}

// The model at every thread count is the one of one thread and svm-train's,
// byte for byte, through libsvm's shrinking ("." in its progress line) and
// its gradient's reconstruction when the shrunk problem looks solved ("*");
// no thread is left after a call.
TEST(ThreadsTraining, ModelsAreTheSerialOnesAtEveryThreadCount)
{
    ScratchDir scratch;
    Samples samples = two_class_samples();
    std::vector<const double *> rows = samples.row_pointers();
#ifndef _WIN32
    const int threads_before = thread_total();
#endif
    std::string expected;
    for (const char *threads : {"1", "2", "3", "4", "8"}) {
        threads_setting(threads);
        std::string model_file = scratch.file(std::string("threads") + threads + ".mod");
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, svm_create_model_dyn_par(samples.labels.data(), rows.data(), SAMPLE_COLUMNS,
                                              samples.rows(), model_file.c_str(), 1.0, 0.0625));
        std::string progress = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, progress.find('.')) << threads << " threads";
        EXPECT_NE(std::string::npos, progress.find('*')) << threads << " threads";
#ifndef _WIN32
        EXPECT_EQ(threads_before, thread_total()) << threads << " threads";
#endif
        std::string model = read_text_file(model_file);
        if (expected.empty())
            expected = model;
        EXPECT_TRUE(model == expected) << threads << " threads";
    }
    threads_setting(nullptr);
#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
    EXPECT_TRUE(svm_train_model(samples, scratch.file("rows.txt"),
                                scratch.file("reference.mod")) == expected);
#endif
}

// A failed allocation fails a training on a team as cleanly as on one
// thread: the team's own (the first ones after the problem's three) and
// libsvm's, early and late in the solver.
TEST(ThreadsTraining, AFailedAllocationOnATeamFailsTheTrainingCleanly)
{
    ScratchDir scratch;
    Samples samples = two_class_samples();
    std::vector<const double *> rows = samples.row_pointers();
    std::string model_file = scratch.file("team.mod");
    threads_setting("8");
    // The thread's failure record, which lives as long as the thread, made
    // before the blocks are counted.
    gFileClose(0);
    for (long nth : {4L, 5L, 6L, 7L, 10L, 100L, 400L, 800L}) {
        long blocks_before = alloc_live_blocks();
        testing::internal::CaptureStderr();
        alloc_failure_arm(nth);
        int result = svm_create_model_dyn_par(samples.labels.data(), rows.data(), SAMPLE_COLUMNS,
                                              samples.rows(), model_file.c_str(), 1.0, 0.0);
        long made = alloc_failure_count();
        alloc_failure_disarm();
        std::string message = testing::internal::GetCapturedStderr();
        ASSERT_GE(made, nth) << "the training makes fewer allocations";
        EXPECT_EQ(-1, result) << "allocation " << nth;
        EXPECT_EQ("Not enough memory\n", message) << "allocation " << nth;
        EXPECT_FALSE(file_exists(model_file)) << "allocation " << nth;
        EXPECT_EQ(blocks_before, alloc_live_blocks()) << "allocation " << nth;
    }
    threads_setting(nullptr);
}

// Training runs long enough that their kernel columns are split among
// threads, on bars of which a stretch repeats itself, so that rows (and
// their labels) repeat and their gradients tie throughout the solver; one
// scaling method each.
class ThreadsTrainingRuns : public RunTest, public testing::WithParamInterface<int> {
protected:
    static constexpr int REPEATED_BARS = 400, PERIOD = 37;

    ThreadsTrainingRuns() : RunTest(SPLIT_ROWS * 3 / 2, 60, 21)
    {
        args.run_mode = BARSVM_TRAIN_AND_PREDICT;
        args.export_format = 3;
        // Bars 1000 .. 1000 + REPEATED_BARS + PERIOD - 1 repeat with the period.
        for (int i = 1000 + REPEATED_BARS - 1; i >= 1000; i--) {
            for (std::vector<double> *series : {&bars.entry, &bars.low, &bars.high})
                (*series)[(size_t)i] = (*series)[(size_t)(i + PERIOD)];
            for (std::vector<double> &series : bars.series)
                series[(size_t)i] = series[(size_t)(i + PERIOD)];
        }
    }
    void TearDown() override { threads_setting(nullptr); }

    // The training rows of the last run: how many repeat an earlier one,
    // and how many the two largest classes hold together, the size of
    // libsvm's largest problem.
    struct RowCounts {
        int repeated = 0, largest_pair = 0;
    };
    RowCounts row_counts() const
    {
        std::string rows = read_text_file(args.base_name + ".trn");
        std::set<std::string> seen;
        std::map<std::string, int> classes;
        RowCounts counts;
        for (size_t start = 0, end; (end = rows.find('\n', start)) != std::string::npos;
             start = end + 1) {
            std::string row = rows.substr(start, end - start);
            counts.repeated += !seen.insert(row).second;
            classes[row.substr(0, row.find(' '))]++;
        }
        std::vector<int> sizes;
        for (const auto &c : classes)
            sizes.push_back(c.second);
        std::sort(sizes.rbegin(), sizes.rend());
        counts.largest_pair = sizes.size() < 2 ? 0 : sizes[0] + sizes[1];
        return counts;
    }
};

TEST_P(ThreadsTrainingRuns, ModelsAreTheSerialOnesAtEveryThreadCount)
{
    args.scaling_method = GetParam();
    std::string expected;
    for (const char *threads : {"1", "2", "3", "4", "8"}) {
        threads_setting(threads);
        buffer.assign(buffer.size(), untouched);
        ASSERT_EQ(0, run_example5(bars, args, buffer.data())) << threads << " threads";
        std::string model = read_text_file(args.base_name + ".mod");
        if (expected.empty()) {
            expected = model;
            RowCounts counts = row_counts();
            ASSERT_GE(counts.repeated, REPEATED_BARS - 2 * PERIOD);
            ASSERT_GE(counts.largest_pair, SPLIT_ROWS);
        }
        EXPECT_TRUE(model == expected) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(ScalingMethods, ThreadsTrainingRuns, testing::Values(0, 1, 2, 3, 4),
                         [](const testing::TestParamInfo<int> &info) {
                             return "Scaling" + std::to_string(info.param);
                         });

// Enough prediction rows that they are split among threads.
class Threads : public RunTest {
protected:
    Threads() : RunTest(800, 602, 14, 600) { args.run_mode = BARSVM_TRAIN_AND_PREDICT; }
    void TearDown() override { threads_setting(nullptr); }

    struct Result {
        int status;
        std::string model;
        std::vector<double> predictions;
    };

    Result run(const std::string &base_name)
    {
        RunArgs a = args;
        a.base_name = base_name;
        Result result;
        result.predictions.assign(buffer.size(), untouched);
        result.status = run_example5(bars, a, result.predictions.data());
        result.model = read_text_file(base_name + ".mod");
        return result;
    }

    Result serial()
    {
        threads_setting("1");
        Result result = run(scratch.file("serial"));
        EXPECT_EQ(0, result.status);
        EXPECT_NE(std::string::npos, result.model.find("\nnr_class 3\n"));
        return result;
    }
};

TEST_F(Threads, ModelsAndPredictionsAreTheSerialOnesAtEveryThreadCount)
{
    const Result expected = serial();
    for (const char *threads : {"2", "3", "8"}) {
        threads_setting(threads);
        Result result = run(scratch.file(std::string("threads") + threads));
        EXPECT_EQ(0, result.status) << threads << " threads";
        EXPECT_TRUE(result.model == expected.model) << threads << " threads";
        EXPECT_EQ(expected.predictions, result.predictions) << threads << " threads";
    }
}

// More host threads than may be at work at once: the calls beyond wait for
// their turn and get the serial results too.
TEST_F(Threads, HostsCallingFromMoreThreadsThanProcessorsGetTheSerialResults)
{
    const Result expected = serial();
    threads_setting(nullptr);
#ifndef _WIN32
    const int threads_before = thread_total();
#endif
    std::vector<Result> results((size_t)std::max(8, threads_at_work_limit() + 3));
    std::vector<std::thread> hosts;
    for (size_t i = 0; i < results.size(); i++)
        hosts.emplace_back([&, i] { results[i] = run(scratch.file("host" + std::to_string(i))); });
    for (std::thread &host : hosts)
        host.join();
    for (size_t i = 0; i < results.size(); i++) {
        EXPECT_EQ(0, results[i].status) << "host " << i;
        EXPECT_TRUE(results[i].model == expected.model) << "host " << i;
        EXPECT_EQ(expected.predictions, results[i].predictions) << "host " << i;
    }
#ifndef _WIN32
    EXPECT_EQ(threads_before, thread_total());
#endif
}

TEST_F(Threads, EveryFailedAllocationFailsAPredictionOnATeam)
{
    threads_setting("1");
    ASSERT_EQ(0, run(args.base_name).status);
    threads_setting("8");
    args.run_mode = BARSVM_PREDICT;
    // The team's, the node and kernel rows', the model's: svm_predict
    // allocates nothing for a row, on whichever thread predicts it.
    std::vector<double> clean(buffer.size(), untouched);
    alloc_failure_arm(0);
    ASSERT_EQ(0, run_example5(bars, args, clean.data()));
    const long total = alloc_failure_count();
    alloc_failure_disarm();
    ASSERT_GT(total, 0);
    for (long nth = 1; nth <= total; nth++) {
        std::vector<double> predictions(buffer.size(), untouched);
        testing::internal::CaptureStderr();
        alloc_failure_arm(nth);
        int status = run_example5(bars, args, predictions.data());
        alloc_failure_disarm();
        EXPECT_EQ("Not enough memory\n", testing::internal::GetCapturedStderr()) << nth;
        EXPECT_EQ(-1, status) << nth;
        EXPECT_EQ(std::vector<double>(buffer.size(), untouched), predictions) << nth;
    }
}

#ifndef _WIN32
TEST_F(Threads, TheCallsThreadsRunDuringItAndAreGoneAfterIt)
{
    threads_setting("4");
    std::atomic<bool> running{true};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (running) {
            int now = thread_total();
            if (now > most)
                most = now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int threads_before = thread_total();
    // The watcher may miss a short team on a busy machine: a few runs.
    for (int i = 0; i < 10 && most < threads_before + 3; i++)
        EXPECT_EQ(0, run(args.base_name).status);
    const int threads_after = thread_total();
    running = false;
    watcher.join();
    EXPECT_EQ(threads_before, threads_after);
    // This thread, the watcher and three workers.
    EXPECT_EQ(threads_before + 3, most.load());
}
#endif

// Rounds of every size, fewer pieces than threads and many more, two tasks
// in turn, some rounds after a pause long enough that the workers sleep:
// each piece runs once, in its own round (a piece that ran late, in a
// later round, would count in the wrong one).
TEST(ThreadTeam, RunsEveryPieceOnceAndInItsOwnRound)
{
    for (int threads : {2, 3, 4, 8}) {
        struct thread_team *team = nullptr;
        ASSERT_EQ(0, thread_team_start(threads, &team));
        if (team == nullptr)
            continue;  // no worker could be had
        struct round {
            std::vector<std::atomic<int>> runs;
            std::atomic<int> wrong_task{0};
            explicit round(int pieces) : runs((size_t)pieces) {}
        };
        thread_task *even = [](void *context, int, int piece) {
            static_cast<round *>(context)->runs[(size_t)piece]++;
        };
        thread_task *odd = [](void *context, int, int piece) {
            round *r = static_cast<round *>(context);
            r->runs[(size_t)piece]++;
            r->wrong_task += r->runs.size() % 2 == 0;
        };
        for (int r = 0; r < 3000; r++) {
            int pieces = r % 71;
            round counts(pieces);
            if (r % 500 == 499)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            thread_team_run(team, pieces % 2 == 0 ? even : odd, &counts, pieces);
            int wrong = 0;
            for (const std::atomic<int> &runs : counts.runs)
                wrong += runs != 1;
            ASSERT_EQ(0, wrong) << threads << " threads, round " << r;
            ASSERT_EQ(0, counts.wrong_task.load()) << threads << " threads, round " << r;
        }
        thread_team_stop(team);
    }
}

// Many hosts at once, each call starting a team: calling threads and
// workers together never outnumber the limit, every call gets in, and every
// slot is given back.
TEST(ThreadsAtWork, CallsAndTheirWorkersNeverOutnumberTheLimit)
{
    threads_setting("4");
    const int limit = threads_at_work_limit();
    std::atomic<int> at_work{0}, most{0}, calls{0};
    auto count = [&](int change) {
        int now = at_work += change;
        int mark = most.load();
        while (now > mark && !most.compare_exchange_weak(mark, now)) {
        }
    };
    std::vector<std::thread> hosts;
    for (int h = 0; h < 3 * limit; h++)
        hosts.emplace_back([&] {
            for (int r = 0; r < 20; r++) {
                thread_call_begin();
                count(1);
                struct thread_team *team = nullptr;
                EXPECT_EQ(0, thread_team_start(4, &team));
                const int workers = team != nullptr ? thread_team_size(team) - 1 : 0;
                count(workers);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                count(-workers);
                thread_team_stop(team);
                count(-1);
                thread_call_end();
                calls++;
            }
        });
    for (std::thread &host : hosts)
        host.join();
    threads_setting(nullptr);
    EXPECT_LE(most.load(), limit);
    EXPECT_GE(most.load(), std::min(limit, 2));
    EXPECT_EQ(3 * limit * 20, calls.load());
    EXPECT_EQ(limit, thread_workers_take(limit));
    thread_workers_return(limit);
}

// Calls that find every slot taken get in in the order they came, each as
// a slot comes free, and before any team's worker.  Each caller is given
// 200 ms to reach the queue before the next one starts.
TEST(ThreadsAtWork, WaitingCallsGetInInTheOrderTheyCame)
{
    threads_setting("4");  // a limit of 4 at least
    const int limit = threads_at_work_limit();
    ASSERT_EQ(limit, thread_workers_take(limit));
    std::mutex order_lock;
    std::vector<int> order;
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; c++) {
        callers.emplace_back([&, c] {
            thread_call_begin();
            {
                std::lock_guard<std::mutex> hold(order_lock);
                order.push_back(c);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(0, thread_workers_take(1));  // every slot is still out
    for (int c = 0; c < 4; c++) {
        thread_workers_return(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The freed slot went to the next caller, not to a worker.
        EXPECT_EQ(0, thread_workers_take(1)) << "after slot " << c;
    }
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), order);
    for (int c = 0; c < 4; c++)
        thread_call_end();
    thread_workers_return(limit - 4);
    EXPECT_EQ(limit, thread_workers_take(limit));
    thread_workers_return(limit);
    threads_setting(nullptr);
}

TEST(ThreadCount, ComesFromBarsvmThreadsOrElseTheProcessorsUpToTheCap)
{
    const int processors = processor_count();
    const int fallback = processors < THREADS_DEFAULT_CAP ? processors : THREADS_DEFAULT_CAP;
    const struct {
        const char *setting;
        int threads;
    } cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {nullptr, fallback}, {"", fallback},
                 {"0", fallback}, {"65", fallback}, {"-2", fallback}, {"4x", fallback}};
    for (const auto &c : cases) {
        threads_setting(c.setting);
        EXPECT_EQ(c.threads, thread_count()) << (c.setting ? c.setting : "unset");
    }
    threads_setting(nullptr);
}

}  // namespace
