// Example5's checks before any stage, its row counts and its handling of a
// failed allocation.
#include "barsvm.h"

#include "alloc_failure.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Small runs on 40 history and 30 prediction bars, with a horizon of 5. Tests change args in
// place, and buffer keeps its fill between runs, so one check after a loop covers every call made
// in it.
class Example5Run : public RunTest {
protected:
    Example5Run() : RunTest(40, 30, 11) { args.horizon = 5; }

    // Runs and returns what it wrote to stderr; the result goes to *result.
    std::string run(int *result, const std::function<int()> &call)
    {
        // The capture starts before the call and must end after it on each run, since googletest
        // allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        *result = call();
        return testing::internal::GetCapturedStderr();
    }
    std::string run(int *result)
    {
        // args and buffer are read when the call is made, so a test sets args first. One that
        // needs other bars or a null target passes its own call instead.
        return run(result, [&] { return run_example5(bars, args, buffer.data()); });
    }

    bool scratch_is_empty() const { return std::filesystem::is_empty(scratch.path); }
};

TEST_F(Example5Run, OtherRunModesDoNothingWhateverTheArguments)
{
    for (int mode : {0, 4, -1}) {
        // Null inputs and negative counts would be refused or crash if looked at, so a result of 0
        // shows that the mode is tested before them.
        EXPECT_EQ(0, Example5(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -5, -5, -1,
                              0, 0, 0.0, 0, nullptr, 0.0, 0.0, buffer.data(), 3, 1, mode, 1));
        // The same modes with usable arguments: here a run could have gone ahead, and still
        // nothing may be printed or written.
        args.run_mode = mode;
        args.extra_output = 2;
        int result;
        EXPECT_EQ("", run(&result));
        EXPECT_EQ(0, result);
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, RefusesAMissingOrTooLongBaseName)
{
    for (int mode : {1, 2, 3}) {
        int result;
        // Example5 is called directly because base_name in args is a string, which cannot be null.
        // A null name adds nothing to the message, which therefore ends in the space after "file".
        EXPECT_EQ("can't open file \n", run(&result, [&] {
                      return Example5(bars.stamp.data(), bars.entry.data(), bars.low.data(),
                                      bars.high.data(), bars.series[0].data(),
                                      bars.series[1].data(), bars.series[2].data(),
                                      bars.series[3].data(), bars.series[4].data(),
                                      bars.series[5].data(), bars.series[6].data(),
                                      bars.series[7].data(), bars.series[8].data(), 40, 30, 5,
                                      20, 20, 0.0001, 2, nullptr, 1.0, 0.0, buffer.data(), 1, 2,
                                      mode, 1);
                  }));
        EXPECT_EQ(-1, result);

        // 251 characters and a four-character extension fill the 256-character
        // buffer with its terminating zero; one more does not fit.
        args.run_mode = mode;
        args.extra_output = 2;
        args.export_format = 3;
        std::string prefix = scratch.path + "/";
        // The limit applies to the whole path, so the folder's length is taken off the 252. A
        // scratch path longer than that would wrap the unsigned subtraction.
        args.base_name = prefix + std::string(252 - prefix.size(), 'n');
        EXPECT_EQ("can't open file " + args.base_name + "\n", run(&result));
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());

    // The accepted length comes after the check for an empty folder, because a training run leaves
    // its model there.
    std::string prefix = scratch.path + "/";
    args.base_name = prefix + std::string(251 - prefix.size(), 'n');
    args.run_mode = 1;
    int result;
    run(&result);
    EXPECT_EQ(0, result);
}

TEST_F(Example5Run, RefusesANullArrayThatTheRunModeReads)
{
    struct Case {
        int run_mode;
        int export_format;
        const char *name;
    };
    // Each case takes away a single array, in a mode that needs it, and the message must name
    // exactly that one.
    const Case cases[] = {
        {1, 0, "entry_price"}, {1, 0, "low_price"}, {1, 0, "high_price"},
        {1, 0, "series1_a"},   {3, 0, "series2_b"}, {1, 0, "series3_c"},
        {2, 0, "series1_c"},   {2, 0, "series3_a"}, {2, 0, "prediction_buffer"},
        {3, 0, "prediction_buffer"}, {1, 1, "bar_stamp"}, {3, 2, "bar_stamp"},
    };
    const char *series_names[9] = {"series1_a", "series1_b", "series1_c",
                                   "series2_a", "series2_b", "series2_c",
                                   "series3_a", "series3_b", "series3_c"};
    for (const Case &c : cases) {
        // A fresh copy for each case, so that an array cleared earlier is not the one reported.
        Bars b = bars;
        double *target = buffer.data();
        std::string name = c.name;
        if (name == "entry_price") b.entry.clear();
        if (name == "low_price") b.low.clear();
        if (name == "high_price") b.high.clear();
        if (name == "bar_stamp") b.stamp.clear();
        if (name == "prediction_buffer") target = nullptr;
        for (int s = 0; s < 9; s++)
            if (name == series_names[s])
                b.series[s].clear();
        // clear() keeps the capacity, and data() would go on returning the old block. Shrinking an
        // empty vector gives the block up, so that data() becomes null; the vectors still filled
        // keep their contents.
        for (auto *v : {&b.entry, &b.low, &b.high, &b.stamp})
            v->shrink_to_fit();
        for (auto &v : b.series)
            v.shrink_to_fit();
        args.run_mode = c.run_mode;
        args.export_format = c.export_format;
        int result;
        EXPECT_EQ(name + " is null\n",
                  run(&result, [&] { return run_example5(b, args, target); }))
            << "run mode " << c.run_mode;
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, ArraysThatTheRunModeDoesNotReadMayBeNull)
{
    // A prediction run reads neither the prices nor the stamps; a training
    // run without a .csv export does not read the stamps.
    Bars b = bars;
    b.entry = b.low = b.high = b.stamp = {};
    args.run_mode = 2;
    int result;
    std::string errors = run(&result, [&] { return run_example5(b, args, buffer.data()); });
    // No model has been trained in this test, so the run may fail for another reason. Only the
    // absence of a null complaint is checked, not the result.
    EXPECT_EQ(std::string::npos, errors.find("is null")) << errors;
    b = bars;
    b.stamp = {};
    args.run_mode = 1;
    errors = run(&result, [&] { return run_example5(b, args, buffer.data()); });
    EXPECT_EQ("", errors);
    EXPECT_EQ(0, result);
}

TEST_F(Example5Run, RefusesAPointSizeThatIsNotPositiveAndFinite)
{
    // Each value gets past some simpler test: -0.0 equals zero despite its sign, NaN makes every
    // ordered comparison false, so "<= 0" alone would accept it, and infinity is greater than
    // zero.
    for (double point_size : {0.0, -0.0, -0.0001, std::nan(""), (double)INFINITY}) {
        args.point_size = point_size;
        for (int mode : {1, 2, 3}) {
            args.run_mode = mode;
            int result;
            EXPECT_EQ("point_size must be a positive finite number\n", run(&result))
                << point_size;
            EXPECT_EQ(-1, result);
        }
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, RefusesANegativeHorizonInATrainingRun)
{
    args.horizon = -1;
    for (int mode : {1, 3}) {
        args.run_mode = mode;
        int result;
        EXPECT_EQ("horizon must be 0 or more\n", run(&result));
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, TooFewBarsIsAnAllocationFailure)
{
    struct Case {
        int run_mode, history_bars, predict_bars, horizon;
    };
    // Training rows number history_bars - horizon - 2 and prediction rows predict_bars - 2. The
    // cases make one of them negative: 6 - 5 - 2 = -1, or 1 - 2 = -1. With INT_MIN the subtraction
    // itself would overflow an int. The last case has enough training rows, so the empty folder
    // shows that prediction rows are counted before training writes anything.
    const Case cases[] = {
        {1, 6, 30, 5},        {3, 0, 30, 5},       {1, INT_MIN, 30, 5}, {1, 40, 30, INT_MAX},
        {2, 40, 1, 5},        {2, 40, INT_MIN, 5}, {3, 40, 0, 5},
    };
    for (const Case &c : cases) {
        args.run_mode = c.run_mode;
        args.history_bars = c.history_bars;
        args.predict_bars = c.predict_bars;
        args.horizon = c.horizon;
        int result;
        EXPECT_EQ("Not enough memory\n", run(&result))
            << c.history_bars << " " << c.predict_bars << " " << c.horizon;
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, NoTrainingRowsStopsBeforeAnythingIsWritten)
{
    // 7 - 5 - 2 = 0 rows, one more than the largest count refused as an allocation failure above,
    // and it has a message of its own.
    args.history_bars = args.horizon + 2;
    args.extra_output = 2;
    args.export_format = 3;
    for (int mode : {1, 3}) {
        args.run_mode = mode;
        int result;
        EXPECT_EQ("no training rows\n", run(&result));
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, EveryFailedAllocationWhileBuildingRowsIsReported)
{
    // Mode 3 allocates the label vector, the training row pointers and each
    // training row, then the same for the prediction rows.
    args.run_mode = 3;
    const int training_rows = args.history_bars - args.horizon - 2;
    const int prediction_rows = args.predict_bars - 2;
    // With the fixture's sizes this is 2 + 33 + 2 + 28 = 65. The bound must match how the rows are
    // allocated: a later allocation belongs to a stage that may already have written files, and
    // the folder is expected to stay empty.
    const int allocations = 2 + training_rows + 2 + prediction_rows;
    for (int nth = 1; nth <= allocations; nth++) {
        int result;
        std::string errors = run(&result, [&] {
            // Armed only around the run and disarmed before returning, so that the test's own
            // strings and the capture neither use up the count nor fail.
            alloc_failure_arm(nth);
            int r = run_example5(bars, args, buffer.data());
            alloc_failure_disarm();
            return r;
        });
        EXPECT_EQ("Not enough memory\n", errors) << "allocation " << nth;
        EXPECT_EQ(-1, result) << "allocation " << nth;
    }
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(Example5Run, RowCountsThatOverflowTheSizeTypeAreAnAllocationFailure)
{
    if (sizeof(size_t) > 4)
        GTEST_SKIP() << "only a 32-bit size type can overflow here";
    // 2^31 rows of 8 bytes do not fit in 32 bits; nothing may be read.
    args.history_bars = INT_MAX;
    // This gives 2147483647 - 0 - 2 = 2147483645 rows, about 17.2 billion bytes at 8 each, against
    // a 32-bit limit of 4294967295. The arrays hold far fewer bars, so the refusal must come
    // before any row is filled.
    args.horizon = 0;
    int result;
    EXPECT_EQ("Not enough memory\n", run(&result));
    EXPECT_EQ(-1, result);
}

}  // namespace
