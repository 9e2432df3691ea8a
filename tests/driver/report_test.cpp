// The prediction report: its exact text, its counts and a file that cannot
// be opened.
#include "driver/report.h"

#include "run_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// report_write over predictions, as a prediction run holds them.
int write_report(const std::vector<double> &predictions, const std::string &base_name)
{
    // Zeroing leaves the fields not set here null or zero, so the row count and the vector are the
    // only input the report gets.
    struct run_data data = {};
    // The parameter is const, so a local copy supplies writable data. It must live until
    // report_write returns, since data only points into it. With no predictions the row count is
    // 0.
    std::vector<double> vector = predictions;
    data.prediction_rows = (int)vector.size();
    data.prediction_vector = vector.data();
    return report_write(&data, base_name.c_str());
}

struct ReportCase {
    const char *name;
    std::vector<double> predictions;
    const char *text;
};

TEST(Report, WritesEveryPredictionAndCountsTheThreeLabels)
{
    // In the last case 1.0000001 prints as 1 at six significant digits yet leaves buy at 0, and
    // -2.0000001 prints as -2 yet leaves no at 0. Of the nine values only the final -1 counts,
    // hence sell=1.
    const ReportCase cases[] = {
        {"labels", {1, -2, -2, -1}, "1 -2 -2 -1 \nbuy=1\nsell=1\nno=2"},
        {"no rows", {}, "\nbuy=0\nsell=0\nno=0"},
        // Only exact 1, -1 and -2 count; a value that merely prints like one
        // does not.
        {"other values",
         {0, 2, std::nan(""), 1.0000001, -2.0000001, 0.5, -1e-05, 1e+20, -1},
         "0 2 nan 1 -2 0.5 -1e-05 1e+20 -1 \nbuy=0\nsell=1\nno=0"},
    };
    for (const ReportCase &c : cases) {
        ScratchDir scratch;
        std::string base_name = scratch.file("stem");
        testing::internal::CaptureStderr();
        int result = write_report(c.predictions, base_name);
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.name;
        EXPECT_EQ(0, result) << c.name;
        EXPECT_EQ(text_file_bytes(c.text), read_file(base_name + ".out")) << c.name;
    }
}

TEST(Report, ReplacesAnEarlierReport)
{
    ScratchDir scratch;
    std::string base_name = scratch.file("stem");
    // The old content is far longer than the new 21-character report, so any tail left by a file
    // that was not truncated would show in the comparison.
    write_file(base_name + ".out", std::string(200, 'x'));
    EXPECT_EQ(0, write_report({-1}, base_name));
    EXPECT_EQ(text_file_bytes("-1 \nbuy=0\nsell=1\nno=0"), read_file(base_name + ".out"));
}

TEST(Report, AFileThatCannotBeOpenedIsNamedInFull)
{
    ScratchDir scratch;
    // The folder "missing" is never created, so the open fails; the last check shows that
    // report_write does not create it either.
    std::string base_name = scratch.file("missing/stem");
    testing::internal::CaptureStderr();
    int result = write_report({1, -1}, base_name);
    EXPECT_EQ("can't open file " + base_name + ".out\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(file_exists(scratch.file("missing")));
}

// Reports written by Example5 runs on generated bars: 28 prediction rows.
class ReportRun : public RunTest {
protected:
    ReportRun() : RunTest(40, 30, 5, 28)
    {
        args.horizon = 5;
        args.extra_output = 1;
    }
    int run() { return run_example5(bars, args, buffer.data()); }
    std::string report_path() const { return args.base_name + ".out"; }

    // The report that the predictions in buffer call for; each must be a label.
    std::string report_of_buffer() const
    {
        // Rebuilds the expected text from buffer, so call it after the run. Predictions 1 and -2
        // would give "1 -2 ", then buy=1, sell=0 and no=1.
        std::string line;
        int counts[3] = {0, 0, 0};
        for (double p : buffer) {
            EXPECT_TRUE(p == 1 || p == -1 || p == -2) << p;
            line += std::to_string((int)p) + " ";
            counts[p == 1 ? 0 : p == -1 ? 1 : 2]++;
        }
        return line + "\nbuy=" + std::to_string(counts[0]) + "\nsell=" +
               std::to_string(counts[1]) + "\nno=" + std::to_string(counts[2]);
    }
};

TEST_F(ReportRun, APredictionRunReportsItsPredictions)
{
    // Mode 3 goes first because it trains as well, leaving the model that mode 2 predicts with.
    // Removing the report before each run keeps mode 2 from passing on the file mode 3 wrote.
    for (int mode : {3, 2}) {
        args.run_mode = mode;
        std::filesystem::remove(report_path());
        ASSERT_EQ(0, run()) << mode;
        EXPECT_EQ(text_file_bytes(report_of_buffer()), read_file(report_path())) << mode;
    }
}

TEST_F(ReportRun, OnlyAPredictionRunWithExtraOutputOneReports)
{
    // This run leaves the model for the runs below, and shows that training writes no report even
    // with extra_output at 1.
    args.run_mode = 1;
    ASSERT_EQ(0, run());
    EXPECT_FALSE(file_exists(report_path()));
    args.run_mode = 2;
    for (int extra_output : {0, 2, -1}) {
        args.extra_output = extra_output;
        ASSERT_EQ(0, run()) << extra_output;
        EXPECT_FALSE(file_exists(report_path())) << extra_output;
    }
}

TEST_F(ReportRun, NoPredictionRowsGiveOnlyTheCounts)
{
    args.run_mode = 1;
    ASSERT_EQ(0, run());
    args.run_mode = 2;
    // Two bars are too few for a prediction row, yet the run succeeds and still writes the report.
    args.predict_bars = 2;
    ASSERT_EQ(0, run());
    EXPECT_EQ(text_file_bytes("\nbuy=0\nsell=0\nno=0"), read_file(report_path()));
    EXPECT_EQ(std::vector<double>(28, untouched), buffer);
}

TEST_F(ReportRun, AReportThatCannotBeOpenedEndsTheRunAfterThePredictions)
{
    // A directory in the report's place makes only that open fail; the run's other files can still
    // be written beside it.
    std::filesystem::create_directory(report_path());
    args.run_mode = 3;
    args.export_format = 3;
    testing::internal::CaptureStderr();
    int result = run();
    EXPECT_EQ("can't open file " + report_path() + "\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, result);
    // The predictions reach the caller's buffer before the report is tried, so they are there
    // despite the -1.
    for (double p : buffer)
        EXPECT_TRUE(p == 1 || p == -1 || p == -2) << p;
    EXPECT_FALSE(file_exists(args.base_name + ".trn"));
}

}  // namespace
