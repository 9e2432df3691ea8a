// The job runner: the same results on any number of jobs, and worker
// processes that end together, whoever ends first, with a line that names
// the job, its step and the cause.
#include "test_support.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(Jobs, TheWalkForwardAndTuneAreTheSameOnAnyNumberOfJobs)
{
    ScratchDir dir;
    write_bar_csv(random_walk_file(400, 8), dir.file("walk.csv"));
    for (const char *jobs : {"1", "4"}) {
        ToolRun run = run_tool("evaluate " + quoted(dir.file("walk.csv")) +
                                   " --point 0.0001 --history 80 --step 9 --jobs " + jobs +
                                   " --json " + quoted(dir.file(std::string("e") + jobs + ".json")),
                               dir.path);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(read_file(dir.file("e1.json")), read_file(dir.file("e4.json")));
    // tune's grid points and test models on worker processes too.
    for (const char *jobs : {"1", "3"}) {
        ToolRun run = run_tool("tune " + quoted(dir.file("walk.csv")) +
                                   " --point 0.0001 --history 80 --step 20 --cost-grid 1,10"
                                   " --gamma-grid 0.1,0.3 --jobs " + jobs + " --json " +
                                   quoted(dir.file(std::string("t") + jobs + ".json")),
                               dir.path);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(read_file(dir.file("t1.json")), read_file(dir.file("t3.json")));
}

// The jobs by default: the processors that the tool may run on, which it
// inherits from this test's own affinity (taskset, a cpuset).
TEST(Jobs, TheDefaultIsTheProcessorsTheToolMayRunOn)
{
    const std::vector<int> mine = allowed_processors();
    if (mine.size() < 3)
        GTEST_SKIP() << "fewer than three processors";
    ASSERT_TRUE(confine({mine[0], mine[1]}));
    ScratchDir dir;
    write_bar_csv(random_walk_file(400, 8), dir.file("walk.csv"));
    ToolRun run = run_tool("evaluate " + quoted(dir.file("walk.csv")) +
                               " --point 0.0001 --history 80 --step 9",
                           dir.path);
    confine(mine);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("walk-forward on 2 jobs"), std::string::npos) << run.out;
}

// An evaluate on three workers that runs for a minute or more, once they
// have all started; their ids.
std::vector<long> start_long_evaluate(const ScratchDir &dir, RunningTool &run,
                                      bool sigchld_ignored = false)
{
    write_bar_csv(random_walk_file(8000, 12), dir.file("long.csv"));
    run = start_tool(BARSVM_TOOL_PATH,
                     {"evaluate", dir.file("long.csv"), "--point", "0.0001", "--history", "3000",
                      "--step", "5", "--jobs", "3"},
                     dir.path, sigchld_ignored);
    std::vector<long> workers;
    for (auto start = Clock::now(); workers.size() < 3 && seconds_since(start) < 60;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        workers = children_of(run.id);
    }
    // Into their first models.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return workers;
}

// Each of `ids` ended within `seconds`.
bool all_ended(const std::vector<long> &ids, double seconds)
{
    for (auto start = Clock::now(); seconds_since(start) < seconds;) {
        bool any = false;
        for (long id : ids)
            any = any || still_running(id);
        if (!any)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

#ifndef _WIN32
// The run's work folder, which holds its workers' results.
std::string work_folder_of(long worker)
{
    std::vector<std::string> arguments = command_line_of(worker);
    for (size_t k = 0; k + 1 < arguments.size(); k++)
        if (arguments[k] == "--worker-out")
            return fs::path(arguments[k + 1]).parent_path().string();
    return "";
}
#endif

TEST(Jobs, AKilledWorkerEndsTheRunAtOnceWithALineNamingIt)
{
    ScratchDir dir;
    RunningTool run;
    std::vector<long> workers = start_long_evaluate(dir, run);
    ASSERT_EQ(workers.size(), 3u);
#ifndef _WIN32
    const std::string folder = work_folder_of(workers[0]);
    ASSERT_FALSE(folder.empty());
#endif
    kill_process(workers[1]);
    const auto killed = Clock::now();
    ToolRun result = finish_tool(run);
    EXPECT_LT(seconds_since(killed), 5.0) << "the run waited for the other workers";
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("barsvm: job "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" of 3 failed at model "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(", trained on the bars "), std::string::npos) << result.err;
#ifdef _WIN32
    EXPECT_NE(result.err.find(": it exited with status 9\n"), std::string::npos) << result.err;
#else
    EXPECT_NE(result.err.find(": it was ended by signal 9 (Killed)\n"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(folder)) << folder;
#endif
    EXPECT_EQ(result.err.find("the line above"), std::string::npos) << result.err;
    EXPECT_TRUE(all_ended(workers, 2.0));
}

TEST(Jobs, WorkersEndWithTheTool)
{
#ifdef _WIN32
    const int ways = 1;  // TerminateProcess, which runs no code of the tool's
#else
    const int ways = 2;  // SIGKILL, then SIGTERM, which cleans up first
#endif
    for (int way = 0; way < ways; way++) {
        SCOPED_TRACE(way == 0 ? "killed" : "terminated");
        ScratchDir dir;
#ifdef _WIN32
        // A kill that runs no code leaves the work folder: in the scratch
        // folder, which goes at the end of the test.
        SetEnvironmentVariableA("TMP", dir.path.c_str());
#endif
        RunningTool run;
        std::vector<long> workers = start_long_evaluate(dir, run);
        ASSERT_EQ(workers.size(), 3u);
#ifndef _WIN32
        const std::string folder = work_folder_of(workers[0]);
        if (way == 1)
            terminate_process(run.id);
        else
#endif
            kill_process(run.id);
        finish_tool(run);
        EXPECT_TRUE(all_ended(workers, 2.0)) << "its workers run on";
#ifndef _WIN32
        if (way == 1)
            EXPECT_FALSE(fs::exists(folder)) << folder;
        std::error_code error;
        fs::remove_all(folder, error);  // what a kill that runs no code leaves
#endif
    }
}

#ifndef _WIN32
TEST(Jobs, ATerminatedWorkerIsNamedAndSigchldIgnoredByTheParentChangesNothing)
{
    ScratchDir dir;
    write_bar_csv(random_walk_file(400, 8), dir.file("walk.csv"));
    std::vector<std::string> evaluate = {"evaluate", dir.file("walk.csv"), "--point", "0.0001",
                                         "--history", "80", "--step", "9", "--json"};
    ASSERT_EQ(run_tool("evaluate " + quoted(dir.file("walk.csv")) +
                           " --point 0.0001 --history 80 --step 9 --jobs 1 --json " +
                           quoted(dir.file("one.json")),
                       dir.path)
                  .status,
              0);
    evaluate.insert(evaluate.end(), {dir.file("three.json"), "--jobs", "3"});
    RunningTool run = start_tool(BARSVM_TOOL_PATH, evaluate, dir.path, true);
    ToolRun result = finish_tool(run);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.file("one.json")), read_file(dir.file("three.json")));

    RunningTool long_run;
    std::vector<long> workers = start_long_evaluate(dir, long_run, true);
    ASSERT_EQ(workers.size(), 3u);
    terminate_process(workers[2]);
    ToolRun ended = finish_tool(long_run);
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.err.find("barsvm: job 3 of 3 failed at model "), std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find(": it was ended by signal 15 (Terminated)\n"), std::string::npos)
        << ended.err;
    EXPECT_TRUE(all_ended(workers, 2.0));
}
#endif

}  // namespace
