// Runs on several threads: the models and predictions at any thread count
// are the serial ones byte for byte, hosts calling from many threads at once
// get them too, and no thread of the library outlives its call.
#include "barsvm.h"

#include "model/thread_team.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <stdlib.h>
#endif

namespace {

// BARSVM_THREADS as the library reads it; null removes it.
void threads_setting(const char *value)
{
#ifdef _WIN32
    SetEnvironmentVariableA("BARSVM_THREADS", value);
#else
    if (value != nullptr)
        setenv("BARSVM_THREADS", value, 1);
    else
        unsetenv("BARSVM_THREADS");
#endif
}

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

// Enough training rows that the kernel columns are split among threads,
// and enough prediction rows that the rows are.
class Threads : public RunTest {
protected:
    Threads() : RunTest(1400, 402, 14, 400) { args.run_mode = BARSVM_TRAIN_AND_PREDICT; }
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
        result.model = read_file(base_name + ".mod");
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

TEST_F(Threads, HostsCallingFromEightThreadsAtOnceGetTheSerialResults)
{
    const Result expected = serial();
    threads_setting(nullptr);
#ifndef _WIN32
    const int threads_before = thread_total();
#endif
    std::vector<Result> results(8);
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
    ASSERT_EQ(0, run(args.base_name).status);
    const int threads_after = thread_total();
    running = false;
    watcher.join();
    EXPECT_EQ(threads_before, threads_after);
    // This thread, the watcher and three workers.
    EXPECT_EQ(threads_before + 3, most.load());
}
#endif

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
