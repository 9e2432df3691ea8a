// The prediction report: its exact text, its counts and a file that cannot
// be opened.
#include "driver/file_name.h"
#include "driver/report.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ReportCase {
    const char *name;
    std::vector<double> predictions;
    const char *text;
};

TEST(Report, WritesEveryPredictionAndCountsTheThreeLabels)
{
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
        char file_name[FILE_NAME_SIZE];
        testing::internal::CaptureStderr();
        int result = report_write(c.predictions.data(), (int)c.predictions.size(),
                                  base_name.c_str(), file_name);
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.name;
        EXPECT_EQ(0, result) << c.name;
        EXPECT_EQ(text_file_bytes(c.text), read_file(base_name + ".out")) << c.name;
    }
}

TEST(Report, ReplacesAnEarlierReport)
{
    ScratchDir scratch;
    std::string base_name = scratch.file("stem");
    write_file(base_name + ".out", std::string(200, 'x'));
    const double predictions[] = {-1};
    char file_name[FILE_NAME_SIZE];
    EXPECT_EQ(0, report_write(predictions, 1, base_name.c_str(), file_name));
    EXPECT_EQ(text_file_bytes("-1 \nbuy=0\nsell=1\nno=0"), read_file(base_name + ".out"));
}

TEST(Report, AFileThatCannotBeOpenedIsNamedInFull)
{
    ScratchDir scratch;
    std::string base_name = scratch.file("missing/stem");
    const double predictions[] = {1, -1};
    char file_name[FILE_NAME_SIZE];
    testing::internal::CaptureStderr();
    int result = report_write(predictions, 2, base_name.c_str(), file_name);
    EXPECT_EQ("can't open file " + base_name + ".out\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(file_exists(scratch.file("missing")));
}

}  // namespace
