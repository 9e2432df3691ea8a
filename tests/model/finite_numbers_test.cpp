// Runs whose series are all finite but whose features, statistics or scaled
// rows are not, or are too large for the kernel: each stops with -1 and its
// line, writes nothing, and leaves the earlier model and its statistics as
// they were, so that a later prediction still succeeds.
#include "barsvm.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

const double smallest_denormal = 4.9406564584124654e-324;

// Every file of a folder with the size and a hash of its bytes.
std::map<std::string, std::string> folder_contents(const std::string &folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::string bytes = read_file(entry.path().string());
        contents[entry.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, hash " +
            std::to_string(std::hash<std::string>()(bytes));
    }
    return contents;
}

struct OverflowCase {
    const char *name;
    int scaling_method;
    int run_mode;
    std::function<void(Bars &, RunArgs &)> change;
    std::string line;  // what the run writes on stderr
};

// Series 1's a member set at every bar by value(bar).
void set_series1_a(Bars &bars, const std::function<double(size_t)> &value)
{
    for (size_t i = 0; i < bars.series[0].size(); i++)
        bars.series[0][i] = value(i);
}

void alternating(Bars &bars, double magnitude)
{
    set_series1_a(bars, [magnitude](size_t i) { return i % 2 ? magnitude : -magnitude; });
}

// Feature 1 (series1_a - series1_b) 0 at every bar but one, where it is the
// smallest denormal, with point_size 1: a range whose half is 0.
void denormal_column(Bars &bars, RunArgs &args, size_t bar)
{
    args.point_size = 1.0;
    for (size_t i = 0; i < bars.series[0].size(); i++)
        bars.series[0][i] = bars.series[1][i] = 0.0;
    bars.series[0][bar] = smallest_denormal;
}

std::string training(const char *statistic)
{
    return std::string("feature 1: the ") + statistic +
           " of the training rows is not a finite number\n";
}

std::string prediction(const char *statistic)
{
    return std::string("feature 1: the ") + statistic +
           " of the prediction rows is not a finite number\n";
}

const OverflowCase overflow_cases[] = {
    // Training rows: a statistic that overflows.
    {"a +-1e160 pair: the deviation overflows", 2, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { alternating(b, 1e160); }, training("standard deviation")},
    {"a +-1e160 pair under 1", 1, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { alternating(b, 1e160); }, training("standard deviation")},
    {"point_size 1e-300 with ordinary prices", 2, BARSVM_TRAIN,
     [](Bars &, RunArgs &a) { a.point_size = 1e-300; }, training("standard deviation")},
    {"features near +-1e308: the range overflows", 4, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, training("range")},
    {"features near +-1e308 under 3", 3, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, training("range")},
    {"features near +-1e308: the deviation overflows", 2, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, training("standard deviation")},
    {"features near 1e308: the mean overflows", 2, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { set_series1_a(b, [](size_t) { return 1e304; }); },
     training("mean")},
    {"features near 1e308: the mid-range overflows", 4, BARSVM_TRAIN,
     [](Bars &b, RunArgs &) { set_series1_a(b, [](size_t) { return 1e304; }); },
     training("mid-range")},
    {"a training range of 5e-324", 3, BARSVM_TRAIN,
     [](Bars &b, RunArgs &a) { denormal_column(b, a, 50); },
     "feature 1: the range of the training rows is too small to scale by\n"},
    {"features near 1e308 in a run that trains and predicts", 4, BARSVM_TRAIN_AND_PREDICT,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, training("range")},

    // Prediction rows: a feature, a statistic or a scaled row out of range.
    {"1.7e308 and -1.7e308 at bar 0", 1, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) {
         b.series[0][0] = 1.7e308;
         b.series[1][0] = -1.7e308;
     },
     "bar 0: feature 1 is not a finite number\n"},
    {"1.7e308 and -1.7e308 at bar 0 under 3", 3, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) {
         b.series[0][0] = 1.7e308;
         b.series[1][0] = -1.7e308;
     },
     "bar 0: feature 1 is not a finite number\n"},
    {"1.7e308 and -1.7e308 at bar 0 under 2", 2, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) {
         b.series[0][0] = 1.7e308;
         b.series[1][0] = -1.7e308;
     },
     "bar 0: feature 1 is not a finite number\n"},
    {"point_size 5e-324 under 1", 1, BARSVM_PREDICT,
     [](Bars &, RunArgs &a) { a.point_size = smallest_denormal; },
     "bar 0: feature 1 is not a finite number\n"},
    {"point_size 5e-324 under 3", 3, BARSVM_PREDICT,
     [](Bars &, RunArgs &a) { a.point_size = smallest_denormal; },
     "bar 0: feature 1 is not a finite number\n"},
    {"a prediction range of 5e-324", 3, BARSVM_PREDICT,
     [](Bars &b, RunArgs &a) { denormal_column(b, a, 7); },
     "feature 1: the range of the prediction rows is too small to scale by\n"},
    {"prediction features near +-1e308 under 3", 3, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, prediction("range")},
    {"prediction features near +-1e308 under 1", 1, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) { alternating(b, 1e304); }, prediction("standard deviation")},
    // Bar 5 is an older bar of rows 3 and 4 too: row 3 is the first to read it.
    {"a 1e200 value under 2: the kernel would be 0", 2, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) { b.series[0][5] = 1e200; },
     "bar 3: the scaled features are too large for the RBF kernel\n"},
    {"a 1e200 value under 4", 4, BARSVM_PREDICT,
     [](Bars &b, RunArgs &) { b.series[0][5] = 1e200; },
     "bar 3: the scaled features are too large for the RBF kernel\n"},
};

void PrintTo(const OverflowCase &c, std::ostream *out)
{
    *out << c.name;
}

class FiniteNumbers : public RunTest, public testing::WithParamInterface<OverflowCase> {
protected:
    FiniteNumbers() : RunTest(300, 40, 21)
    {
        args.stop_points = 8;
        args.target_points = 8;
        args.svm_c = 100.0;
    }
};

TEST_P(FiniteNumbers, StopsTheRunAndKeepsTheEarlierModel)
{
    const OverflowCase &c = GetParam();
    args.scaling_method = c.scaling_method;
    args.run_mode = BARSVM_TRAIN;
    ASSERT_EQ(0, run_example5(bars, args, nullptr));
    const std::map<std::string, std::string> before = folder_contents(scratch.path);

    Bars changed_bars = bars;
    RunArgs changed = args;
    changed.run_mode = c.run_mode;
    changed.extra_output = 2;  // a range file would be written at once
    c.change(changed_bars, changed);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, run_example5(changed_bars, changed, buffer.data()));
    EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
    EXPECT_TRUE(untouched_from(0));
    EXPECT_EQ(before, folder_contents(scratch.path)) << "nothing may be written";

    args.run_mode = BARSVM_PREDICT;
    EXPECT_EQ(0, run_example5(bars, args, buffer.data()));
    EXPECT_FALSE(untouched_from(0));
}

INSTANTIATE_TEST_SUITE_P(Overflow, FiniteNumbers, testing::ValuesIn(overflow_cases),
                         [](const testing::TestParamInfo<OverflowCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p != '\0'; p++)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

}  // namespace
