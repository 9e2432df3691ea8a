// Calls of one base name from several host threads, as charts of one symbol
// share it: trainings of two models replace the model again and again
// while calls in run mode 3 train and predict.  Every mode-3 call must
// predict with the model that it trained itself, never with one that a
// training on another thread put in place between its save and its load;
// and a lock file that another holder keeps makes a call give up after the
// lock's bound with one line, not wait with it.
#include "barsvm.h"

#include "platform/platform.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two models that predict the rows differently.
const double model_c[2] = {100.0, 1.0};
const double model_gamma[2] = {0.0, 2.0};

class OwnModel : public RunTest, public testing::WithParamInterface<int> {
protected:
    OwnModel() : RunTest(300, 40, 5)
    {
        args.stop_points = 8;
        args.target_points = 8;
        args.scaling_method = GetParam();
    }
    static constexpr int prediction_rows = 38;

    // Example5 with model `which` on base_name.
    int run(int run_mode, int which, const std::string &base_name, double *predictions)
    {
        RunArgs a = args;
        a.run_mode = run_mode;
        a.base_name = base_name;
        a.svm_c = model_c[which];
        a.svm_gamma = model_gamma[which];
        return run_example5(bars, a, predictions);
    }
};

TEST_P(OwnModel, ModeThreePredictsWithTheModelItTrainedWhileOthersReplaceIt)
{
    std::vector<double> expected[2];
    for (int which = 0; which < 2; which++) {
        expected[which].assign(prediction_rows, 0.0);
        ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT, which,
                         scratch.file("own" + std::to_string(which)), expected[which].data()));
    }
    ASSERT_NE(expected[0], expected[1]) << "the two models predict alike, so a mix would not show";

    const std::string shared = scratch.file("shared");
    std::atomic<bool> done{false};
    std::atomic<long> trainings{0}, failed{0}, foreign{0}, calls{0};
    std::vector<std::thread> threads;
    // Four trainers, two of each model, replace the shared model.
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            while (!done) {
                if (run(BARSVM_TRAIN, t % 2, shared, nullptr) != 0)
                    failed++;
                trainings++;
            }
        });
    // Two callers in run mode 3, one of each model.
    const int calls_each = 60;
    std::vector<std::thread> callers;
    for (int which = 0; which < 2; which++)
        callers.emplace_back([&, which] {
            std::vector<double> predictions(prediction_rows);
            for (int i = 0; i < calls_each; i++) {
                if (run(BARSVM_TRAIN_AND_PREDICT, which, shared, predictions.data()) != 0)
                    failed++;
                else if (predictions != expected[which])
                    foreign++;
                calls++;
            }
        });
    for (auto &caller : callers)
        caller.join();
    done = true;
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(0, failed);
    EXPECT_EQ(2 * calls_each, calls);
    EXPECT_EQ(0, foreign) << "of " << calls << " mode-3 calls beside " << trainings
                          << " trainings";
}

// 1 saves no statistics; 2 and 4 save them beside the model and scale the
// prediction rows with them.
INSTANTIATE_TEST_SUITE_P(ScalingMethods, OwnModel, testing::Values(1, 2, 4));

// The ".lck" of a pair, held by another holder (a descriptor or handle of
// its own, as another process holds it) for longer than the bound.
class HeldLock : public RunTest {
protected:
    HeldLock() : RunTest(300, 40, 9) { args.scaling_method = BARSVM_SCALE_STANDARD_SAVED; }

    // Runs run_mode with the lock file held; *seconds gets the run's time
    // and *line what it wrote on stderr.
    int run_held(int run_mode, double *seconds, std::string *line)
    {
        struct process_lock held;
        EXPECT_EQ(0, process_lock_acquire(&held, (args.base_name + ".lck").c_str(), 1));
        RunArgs a = args;
        a.run_mode = run_mode;
        auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        int result = run_example5(bars, a, buffer.data());
        *line = testing::internal::GetCapturedStderr();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        *seconds = took.count();
        process_lock_release(&held);
        return result;
    }
};

TEST_F(HeldLock, PredictionAndTrainingGiveUpAfterTheBoundWithTheirLine)
{
    args.run_mode = BARSVM_TRAIN;
    ASSERT_EQ(0, run_example5(bars, args, nullptr));
    const std::string model = read_file(args.base_name + ".mod");
    const double bound = PROCESS_LOCK_WAIT_MILLISECONDS / 1000.0;
    const std::string expected_line = "another process holds the lock of " + args.base_name + "\n";
    for (int run_mode : {BARSVM_PREDICT, BARSVM_TRAIN}) {
        double seconds;
        std::string line;
        // A model of another C, so that a training that went through would show.
        args.svm_c = 10.0;
        EXPECT_EQ(-1, run_held(run_mode, &seconds, &line)) << run_mode;
        EXPECT_EQ(expected_line, line) << run_mode;
        EXPECT_GE(seconds, bound - 0.1) << run_mode;
        EXPECT_LT(seconds, bound + 3.0) << run_mode;
        EXPECT_TRUE(untouched_from(0));
        EXPECT_EQ(model, read_file(args.base_name + ".mod"));
    }
    // Released, the lock serves again at once.
    args.run_mode = BARSVM_PREDICT;
    EXPECT_EQ(0, run_example5(bars, args, buffer.data()));
}

}  // namespace
