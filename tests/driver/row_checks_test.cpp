// Runs refused by the values of their rows: history values that are not
// finite, named by bar and series before scaling, and training rows too
// large for the kernel, named by bar before training.
#include "barsvm.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const double nan_value = std::nan("");

class RowChecks : public RunTest {
protected:
    RowChecks() : RunTest(1047, 30, 5) {}

    // Runs with an earlier model in place; the model must stay as it was.
    int run_keeping_model(std::string *errors)
    {
        const std::string model = args.base_name + ".mod";
        write_file(model, "an earlier model\n");
        testing::internal::CaptureStderr();
        int result = run_example5(bars, args, buffer.data());
        *errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ("an earlier model\n", read_file(model));
        return result;
    }
};

TEST_F(RowChecks, HistoryValuesThatAreNotFiniteAreNamedByBarAndSeries)
{
    struct Case {
        int run_mode, scaling_method, series, bar;
        double value;
        const char *message;
    };
    // Training reads bars horizon (10) ... 1046, prediction bars 0 ... 29.
    const Case cases[] = {
        {1, 1, 3, 1016, nan_value, "bar 1016: series2_a is not a finite number\n"},
        {1, 2, 3, 1016, nan_value, "bar 1016: series2_a is not a finite number\n"},
        {1, 0, 8, 1046, HUGE_VAL, "bar 1046: series3_c is not a finite number\n"},
        {3, 3, 1, 10, -HUGE_VAL, "bar 10: series1_b is not a finite number\n"},
        {3, 1, 0, 0, nan_value, "bar 0: series1_a is not a finite number\n"},
        {2, 4, 5, 29, nan_value, "bar 29: series2_c is not a finite number\n"},
    };
    for (const Case &c : cases) {
        Bars good = bars;
        bars.series[c.series][(size_t)c.bar] = c.value;
        args.run_mode = c.run_mode;
        args.scaling_method = c.scaling_method;
        std::string errors;
        EXPECT_EQ(-1, run_keeping_model(&errors)) << c.message;
        EXPECT_EQ(c.message, errors);
        EXPECT_TRUE(untouched_from(0)) << c.message;
        bars = good;
    }
}

TEST_F(RowChecks, ValuesThatNoRowReadsAreNotChecked)
{
    // With horizon 40, bars 30 ... 39 lie between the prediction rows and
    // the first training bar; bar 1046 is read by training only.
    args.horizon = 40;
    args.run_mode = BARSVM_TRAIN_AND_PREDICT;
    bars.series[4][30] = nan_value;
    bars.series[4][39] = HUGE_VAL;
    EXPECT_EQ(0, run_example5(bars, args, buffer.data()));
    args.run_mode = BARSVM_PREDICT;
    bars.series[4][1046] = nan_value;
    EXPECT_EQ(0, run_example5(bars, args, buffer.data()));
}

TEST_F(RowChecks, TrainingRowsTooLargeForTheKernelAreNamedByBar)
{
    // Unscaled features near 1e154, whose squares add up past the largest
    // double, would give a model whose rho is NaN.
    struct Case {
        const char *name;
        double point_size;
        int bar;  // of series1_a set to 1e150, or -1
        const char *message;
    };
    const Case cases[] = {
        {"a feature near 1e154", 0.0001, 500,
         "bar 498: the scaled features are too large for the RBF kernel\n"},
        {"a tiny point_size", 1e-300, -1,
         "bar 10: the scaled features are too large for the RBF kernel\n"},
    };
    args.scaling_method = 0;
    for (const Case &c : cases) {
        Bars good = bars;
        if (c.bar >= 0)
            bars.series[0][(size_t)c.bar] = 1e150;
        args.point_size = c.point_size;
        for (int mode : {BARSVM_TRAIN, BARSVM_TRAIN_AND_PREDICT}) {
            args.run_mode = mode;
            std::string errors;
            EXPECT_EQ(-1, run_keeping_model(&errors)) << c.name;
            EXPECT_EQ(c.message, errors) << c.name;
            EXPECT_TRUE(untouched_from(0)) << c.name;
        }
        bars = good;
    }
}

}  // namespace
