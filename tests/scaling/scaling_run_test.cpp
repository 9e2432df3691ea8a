// The scaling stage of Example5, seen through its range files: which file
// each run mode and scaling_method writes, and which statistics it holds.
#include "barsvm.h"

#include "driver/rows.h"
#include "scaling/statistics.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Both the columns of the training matrix and the lines of a range file, which holds one line for
// each column.
const int feature_count = 27;

class ScalingRun : public RunTest {
protected:
    ScalingRun() : RunTest(300, 50, 5)
    {
        args.horizon = 10;
        // At 2 a training run under methods 1 to 4 writes ".rg1"; the tests that read that file
        // rely on this setting.
        args.extra_output = 2;
    }

    std::string rg1() const { return args.base_name + ".rg1"; }
    std::string rg2() const { return args.base_name + ".rg2"; }

    // Runs in `run_mode` and returns what it wrote to stderr.
    std::string run(int run_mode)
    {
        args.run_mode = run_mode;
        // The capture ends before the result is checked, so a failing run puts its own error text
        // into the test's message.
        testing::internal::CaptureStderr();
        int result = run_example5(bars, args, buffer.data());
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(0, result) << "run mode " << run_mode << ": " << errors;
        return errors;
    }

    // Called before a run so that a file left by an earlier one cannot pass for its output. A file
    // that does not exist is no error here.
    void remove_range_files() const
    {
        std::remove(rg1().c_str());
        std::remove(rg2().c_str());
    }

    // The ".rg1" lines of the unscaled training rows under standardisation.
    std::string raw_training_standard_file() const
    {
        // The struct holds pointers into the vectors of bars and copies nothing, so bars must stay
        // unchanged while the rows are built.
        struct host_bars host = {bars.stamp.data(), bars.entry.data(), bars.low.data(),
                                 bars.high.data(), {}};
        for (int s = 0; s < 9; s++)
            host.series[s] = bars.series[s].data();
        struct label_rule rule = label_rule_from_points(args.horizon, args.stop_points,
                                                        args.target_points, args.point_size,
                                                        args.spread_points);
        struct run_data data = {};
        // With the fixture's horizon of 10 this is history_bars less 12. It has to be the row
        // count that a run trains on, or the statistics would differ from those in the file.
        data.training_rows = args.history_bars - args.horizon - 2;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // string.
        EXPECT_EQ(0, rows_build_training(&data, &host, &rule, args.point_size));
        // Taken straight after the rows are built, with no scaling step between, which is what
        // makes these the raw statistics.
        dvec mean = fmx_mean(data.training_matrix, data.training_rows, feature_count);
        dvec deviation = fmx_std(data.training_matrix, data.training_rows, feature_count);
        std::string text;
        for (int j = 0; j < feature_count; j++) {
            char line[64];
            // "%g" keeps six significant digits, so 0.1234567 becomes 0.123457: the comparison
            // with the file is one of rounded text, not of exact doubles.
            std::snprintf(line, sizeof line, "%g\t%g\n", mean[j], deviation[j]);
            text += line;
        }
        // The caller owns the vectors that the statistics return; the matrix belongs to data and
        // goes with run_data_free.
        block_free(mean);
        block_free(deviation);
        run_data_free(&data);
        return text_file_bytes(text);
    }
};

// Fields per line of every line of a range file, or -1 when the lines differ.
int fields_per_line(const std::string &text, int *lines)
{
    // A line has one field more than it has tabs, hence the start at 1. For "1\t2\n3\t4\n" the
    // result is 2 with *lines at 2. Empty text gives 0 and 0, and text after the last newline is
    // not counted.
    int fields = 0, line_fields = 1;
    *lines = 0;
    for (char c : text) {
        if (c == '\t')
            line_fields++;
        else if (c == '\n') {
            if (*lines > 0 && line_fields != fields)
                return -1;
            fields = line_fields;
            line_fields = 1;
            ++*lines;
        }
    }
    return fields;
}

TEST_F(ScalingRun, ATrainingRunWritesRg1ByMethodOnlyWithExtraOutput2)
{
    // 0, 5 and -1 lie outside the scaling methods 1 to 4 and must give no file at any
    // extra_output.
    for (int method : {0, 1, 2, 3, 4, 5, -1})
        for (int extra_output : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "scaling_method " << method << ", extra_output "
                                            << extra_output);
            remove_range_files();
            args.scaling_method = method;
            args.extra_output = extra_output;
            run(1);
            EXPECT_FALSE(file_exists(rg2()));
            bool scales = method >= 1 && method <= 4;
            // ASSERT ends the test on a mismatch, so the continue below is reached only where no
            // file was expected.
            ASSERT_EQ(scales && extra_output == 2, file_exists(rg1()));
            if (!file_exists(rg1()))
                continue;
            int lines;
            // Methods 1 and 2 write two fields a line, the mean and the deviation; 3 and 4 write
            // four.
            EXPECT_EQ(method <= 2 ? 2 : 4, fields_per_line(read_file(rg1()), &lines));
            EXPECT_EQ(feature_count, lines);
        }
}

TEST_F(ScalingRun, Rg1HoldsTheStatisticsOfTheUnscaledTrainingRows)
{
    // Built once for both methods, as it does not depend on scaling_method: 1 and 2 must write the
    // same training statistics.
    const std::string expected = raw_training_standard_file();
    for (int method : {1, 2}) {
        args.scaling_method = method;
        run(1);
        EXPECT_EQ(expected, read_file(rg1())) << "scaling_method " << method;
    }
}

TEST_F(ScalingRun, BothModesScaleThePredictionRowsByTheirOwnStatisticsUnder1And3)
{
    for (int method : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        remove_range_files();
        args.scaling_method = method;
        run(3);
        const std::string training_file = read_file(rg1());
        const std::string prediction_file = read_file(rg2());
        // Equal files would mean that the prediction rows were scaled by the training statistics,
        // as under methods 2 and 4.
        EXPECT_NE(training_file, prediction_file);
        int lines;
        EXPECT_EQ(method == 1 ? 2 : 4, fields_per_line(prediction_file, &lines));
        EXPECT_EQ(feature_count, lines);

        // With both files gone, the prediction run has to work out ".rg2" afresh from its own
        // rows, and must not bring ".rg1" back.
        remove_range_files();
        run(2);
        EXPECT_EQ(prediction_file, read_file(rg2()));
        EXPECT_FALSE(file_exists(rg1()));
    }
}

// Under 2 and 4 the prediction rows are scaled by the statistics of the
// unscaled training rows: a training and prediction run writes those to both
// range files, a prediction run the saved ones to ".rg2".
TEST_F(ScalingRun, UnderTrainingStatisticsRg2HoldsThoseOfTheUnscaledTrainingRows)
{
    for (int method : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        args.scaling_method = method;
        run(1);
        // The reference for both later runs: training alone, before any prediction rows take part.
        const std::string training_only = read_file(rg1());

        remove_range_files();
        run(3);
        EXPECT_EQ(training_only, read_file(rg1()));
        EXPECT_EQ(training_only, read_file(rg2()));

        // The prediction run finds neither range file, so the saved statistics it writes to ".rg2"
        // must come from elsewhere. It must also print nothing to stderr.
        remove_range_files();
        EXPECT_EQ("", run(2));
        EXPECT_EQ(training_only, read_file(rg2()));
        EXPECT_FALSE(file_exists(rg1()));
    }
}

}  // namespace
