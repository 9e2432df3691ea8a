// The two scaling steps case by case, the entry points under every
// scaling_method and extra_output, the range files byte for byte, and what a
// failed allocation inside a statistic leaves behind.
#include "scaling/scaling.h"

#include "alloc_failure.h"
#include "test_matrix.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

const double nan_value = NAN;

// One element under one scaling step: the standardisation, whose statistics
// are the shift and the scale, or the range scaling, whose statistics are the
// range and the midrange.  A missing statistic is std::nullopt.
enum class Step { Standardise, Range };

struct ElementCase {
    // Becomes part of the test's name through case_name, so it has to be unique within its suite
    // and made of letters, digits or underscores.
    const char *name;
    Step step;
    std::optional<double> first, second;
    double x;
    double expected;
};

// GoogleTest finds this overload by argument type and prints the case's name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const ElementCase &c, std::ostream *out)
{
    *out << c.name;
}

// The pointer leads into the optional itself, so it is valid only as long as the case lives. A
// missing statistic becomes the null pointer that the scaling steps take for it.
const double *given(const std::optional<double> &statistic)
{
    return statistic ? &*statistic : nullptr;
}

class OneElement : public testing::TestWithParam<ElementCase> {};

TEST_P(OneElement, IsScaledByTheGivenStatistics)
{
    // Kept as a reference because the pointers from given() lead into the case.
    const ElementCase &c = GetParam();
    TestMatrix matrix(Rows{{c.x}});
    if (c.step == Step::Standardise) {
        fmx_prenorm(matrix.data, 1, 1, given(c.first), given(c.second), 0, "");
    } else {
        // Minimum and maximum go into the range file and take no part in the scaling. Zeros that
        // do not fit the case show this: a range of 4 around 4 really runs from 2 to 6.
        const double minimum = 0.0, maximum = 0.0;
        fmx_prenorm_range(matrix.data, 1, 1, given(c.first), given(c.second), &minimum,
                          &maximum, 0, "");
    }
    // Several cases expect NaN, which a plain == would never match.
    EXPECT_TRUE(same_values({c.expected}, matrix.data[0]));
}

std::string case_name(const testing::TestParamInfo<ElementCase> &info)
{
    return info.param.name;
}

const auto none = std::nullopt;
const Step standardise = Step::Standardise, range = Step::Range;

// The full step is (x - shift) / scale: (5 - 1) / 2 = 2. A scale of 0 or -0.0 skips the division
// and leaves 5 - 1 = 4, while a NaN scale is not equal to zero, so it divides and gives NaN. Each
// statistic also works without the other: the shift alone gives 4, the scale alone 5 / 2 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Prenorm, OneElement,
    testing::Values(ElementCase{"ShiftAndScale", standardise, 1.0, 2.0, 5.0, 2.0},
                    ElementCase{"ShiftAndZeroScale", standardise, 1.0, 0.0, 5.0, 4.0},
                    ElementCase{"ShiftAndNegativeZeroScale", standardise, 1.0, -0.0, 5.0, 4.0},
                    ElementCase{"ShiftAndNaNScale", standardise, 1.0, nan_value, 5.0, nan_value},
                    ElementCase{"ShiftOnly", standardise, 1.0, none, 5.0, 4.0},
                    ElementCase{"ScaleOnly", standardise, none, 2.0, 5.0, 2.5},
                    ElementCase{"ZeroScaleOnly", standardise, none, 0.0, 5.0, 5.0},
                    ElementCase{"NegativeZeroScaleOnly", standardise, none, -0.0, 5.0, 5.0},
                    ElementCase{"Neither", standardise, none, none, 5.0, 5.0}),
    case_name);

// The full step is (x - midrange) / (range / 2): (6 - 4) / 2 = 1 at the maximum and (2 - 4) / 2 =
// -1 at the minimum. Nothing is clamped, so 10 gives 3. A range of 0 or -0.0 only centres: 7 - 5 =
// 2. Unlike the standardisation, this step needs both statistics, and with either one missing the
// value stays 7.
INSTANTIATE_TEST_SUITE_P(
    PrenormRange, OneElement,
    testing::Values(ElementCase{"Maximum", range, 4.0, 4.0, 6.0, 1.0},
                    ElementCase{"Minimum", range, 4.0, 4.0, 2.0, -1.0},
                    ElementCase{"BeyondTheMaximum", range, 4.0, 4.0, 10.0, 3.0},
                    ElementCase{"ZeroRange", range, 0.0, 5.0, 7.0, 2.0},
                    ElementCase{"NegativeZeroRange", range, -0.0, 5.0, 7.0, 2.0},
                    ElementCase{"NaNRange", range, nan_value, 5.0, 7.0, nan_value},
                    ElementCase{"NaNValue", range, 4.0, 4.0, nan_value, nan_value},
                    ElementCase{"RangeMissing", range, none, 5.0, 7.0, 7.0},
                    ElementCase{"MidrangeMissing", range, 4.0, none, 7.0, 7.0},
                    ElementCase{"BothMissing", range, none, none, 7.0, 7.0}),
    case_name);

class RangeFiles : public testing::Test {
protected:
    ScratchDir scratch;
    // Declared after scratch because members are initialised in order of declaration and the path
    // needs the folder.
    std::string name = scratch.file("stem.rg1");
};

TEST_F(RangeFiles, HoldOneLinePerColumnOfTabSeparatedGValues)
{
    // 1/3 shows the cut to six significant digits, and -0.0 that the sign of a zero reaches the
    // file.
    const double shift[] = {2.0, 0.5, -3.0, 1.0 / 3.0};
    const double scale[] = {1.0, 0.0, 1.25, -0.0};
    // With no matrix and no rows, the column count alone sets the number of lines.
    fmx_prenorm(nullptr, 0, 4, shift, scale, 2, name.c_str());
    EXPECT_EQ(text_file_bytes("2\t1\n0.5\t0\n-3\t1.25\n0.333333\t-0\n"), read_file(name));

    const double minimum[] = {2.0, 5.0};
    const double maximum[] = {6.0, 5.0};
    const double range[] = {4.0, 0.0};
    const double midrange[] = {4.0, 5.0};
    // The arguments come as range, mid-range, minimum, maximum, but the line holds minimum,
    // maximum, range, mid-range. The first column gives 2, 6, 4, 4.
    fmx_prenorm_range(nullptr, 0, 2, range, midrange, minimum, maximum, 2, name.c_str());
    EXPECT_EQ(text_file_bytes("2\t6\t4\t4\n5\t5\t0\t5\n"), read_file(name));
}

TEST_F(RangeFiles, AreWrittenWhenTheMatrixIsMissingOrEmpty)
{
    const double shift[] = {1.0};
    const double scale[] = {2.0};
    TestMatrix matrix(Rows{{3.0}});
    for (int rows : {0, -1}) {
        // The old content shows that the file is replaced, neither kept nor appended to.
        write_file(name, "old");
        fmx_prenorm(matrix.data, rows, 1, shift, scale, 2, name.c_str());
        EXPECT_EQ(text_file_bytes("1\t2\n"), read_file(name)) << rows << " rows";
    }
    // Had the row been scaled, it would hold (3 - 1) / 2 = 1.
    EXPECT_TRUE(same_values({3.0}, matrix.data[0]));
}

TEST_F(RangeFiles, NoColumnsGiveAnEmptyFile)
{
    write_file(name, "old");
    // Null vectors do not count as missing when there are no columns to need them; with one
    // column, as in the next test, they prevent the file.
    fmx_prenorm(nullptr, 0, 0, nullptr, nullptr, 2, name.c_str());
    EXPECT_TRUE(file_exists(name));
    EXPECT_EQ("", read_file(name));
    write_file(name, "old");
    fmx_prenorm_range(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, 2, name.c_str());
    EXPECT_EQ("", read_file(name));
}

TEST_F(RangeFiles, AreNotWrittenWhenAStatisticIsMissing)
{
    const double values[] = {1.0};
    fmx_prenorm(nullptr, 0, 1, values, nullptr, 2, name.c_str());
    fmx_prenorm(nullptr, 0, 1, nullptr, values, 2, name.c_str());
    // Each of range, mid-range, minimum and maximum is left out in turn. The last two are not
    // needed for scaling, but a line cannot be written without them.
    for (int missing = 0; missing < 4; missing++) {
        const double *v[4] = {values, values, values, values};
        v[missing] = nullptr;
        fmx_prenorm_range(nullptr, 0, 1, v[0], v[1], v[2], v[3], 2, name.c_str());
    }
    // One check at the end is enough, as a file written by any of the six calls would still be
    // there.
    EXPECT_FALSE(file_exists(name));
}

TEST_F(RangeFiles, AFileThatCannotBeCreatedIsReportedAndTheScalingStands)
{
    const std::string unreachable = scratch.file("no-such-folder/stem.rg1");
    const double shift[] = {1.0};
    const double scale[] = {2.0};
    TestMatrix matrix(Rows{{5.0}});
    testing::internal::CaptureStderr();
    fmx_prenorm(matrix.data, 1, 1, shift, scale, 2, unreachable.c_str());
    EXPECT_EQ("can't open file " + unreachable + "\n", testing::internal::GetCapturedStderr());
    // The failed file does not undo the scaling: (5 - 1) / 2 = 2.
    EXPECT_TRUE(same_values({2.0}, matrix.data[0]));
}

// Training rows whose standardisation and range scaling differ: column 0
// has mean 0.5, deviation 1, range 2 and mid-range 1; column 1 is constant.
const Rows training_rows = {{0.0, 5.0}, {0.0, 5.0}, {0.0, 5.0}, {2.0, 5.0}};
// Column 0 has squared distances from 0.5 of 0.25 three times and 2.25 once, 3 in sum. Divided by
// rows less one, 3 / 3, this gives deviation 1; dividing by the 4 rows would give about 0.87.
const std::string training_standard_file = "0.5\t1\n5\t0\n";
// Minimum, maximum, range and mid-range per column; the constant column has range 0 and its own
// value as mid-range.
const std::string training_range_file = "0\t2\t2\t1\n5\t5\t0\t5\n";

// Prediction rows: column 0 has mean 2 and deviation 1, column 1 mean 4 and
// deviation 2; both range-scale to -1, 0, 1.
const Rows prediction_rows = {{1.0, 2.0}, {2.0, 4.0}, {3.0, 6.0}};

// The scaling of `matrix` and its range file under one extra_output: no
// file unless extra_output is 2 and a file is expected.
void expect_scaled(const TestMatrix &matrix, const Rows &expected_rows, const std::string &file,
                   int extra_output, const std::string *expected_file)
{
    EXPECT_TRUE(same_rows(expected_rows, matrix.values()));
    // A null expected_file means no file even under extra_output 2, as for a method outside 1 to 4
    // or missing training statistics.
    if (extra_output == 2 && expected_file != nullptr)
        EXPECT_EQ(text_file_bytes(*expected_file), read_file(file));
    else
        EXPECT_FALSE(file_exists(file));
}

struct MethodCase {
    int scaling_method;
    Rows expected;
    const std::string *expected_file;  // null: no range file
};

TEST(NormalizeSample, ScalesTheTrainingRowsByEveryMethod)
{
    // On training rows 2 acts as 1 and 4 as 3; the pairs part ways only for prediction rows.
    // Column 0 standardised gives (0 - 0.5) / 1 = -0.5 and (2 - 0.5) / 1 = 1.5, range-scaled (0 -
    // 1) / 1 = -1 and (2 - 1) / 1 = 1. The constant column is centred to 0 by both steps.
    const MethodCase cases[] = {
        {1, {{-0.5, 0.0}, {-0.5, 0.0}, {-0.5, 0.0}, {1.5, 0.0}}, &training_standard_file},
        {2, {{-0.5, 0.0}, {-0.5, 0.0}, {-0.5, 0.0}, {1.5, 0.0}}, &training_standard_file},
        {3, {{-1.0, 0.0}, {-1.0, 0.0}, {-1.0, 0.0}, {1.0, 0.0}}, &training_range_file},
        {4, {{-1.0, 0.0}, {-1.0, 0.0}, {-1.0, 0.0}, {1.0, 0.0}}, &training_range_file},
        {0, training_rows, nullptr},
        {5, training_rows, nullptr},
        {-1, training_rows, nullptr}};
    for (const MethodCase &c : cases)
        for (int extra_output : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "scaling_method " << c.scaling_method
                                            << ", extra_output " << extra_output);
            // Folder and matrix are new in each round, because the scaling changes the matrix in
            // place and an old file would spoil the check for none.
            ScratchDir scratch;
            const std::string file = scratch.file("stem.rg1");
            TestMatrix matrix(training_rows);
            // Columns come before rows here, 2 and then 4, the reverse of fmx_prenorm.
            EXPECT_EQ(0, svm_normalize_sample(matrix.data, 2, 4, c.scaling_method,
                                              extra_output, file.c_str()));
            expect_scaled(matrix, c.expected, file, extra_output, c.expected_file);
        }
}

TEST(NormalizeSample, TheSmallExamples)
{
    ScratchDir scratch;
    const std::string file = scratch.file("stem.rg1");
    // Mean 2 and squared distances 1 + 0 + 1, over rows less one, give deviation 1.
    TestMatrix standard(Rows{{1.0}, {2.0}, {3.0}});
    svm_normalize_sample(standard.data, 1, 3, 1, 2, file.c_str());
    EXPECT_TRUE(same_rows({{-1.0}, {0.0}, {1.0}}, standard.values()));
    EXPECT_EQ(text_file_bytes("2\t1\n"), read_file(file));

    // Minimum 2 and maximum 6 give mid-range 4 and half-range 2, so 2 becomes (2 - 4) / 2 = -1.
    // The file of the call before is overwritten.
    TestMatrix range(Rows{{2.0}, {4.0}, {6.0}});
    svm_normalize_sample(range.data, 1, 3, 3, 2, file.c_str());
    EXPECT_TRUE(same_rows({{-1.0}, {0.0}, {1.0}}, range.values()));
    EXPECT_EQ(text_file_bytes("2\t6\t4\t4\n"), read_file(file));

    // One row: deviation 0, so the row is only centred, to 0.
    TestMatrix one_row(Rows{{3.5, -2.0}});
    svm_normalize_sample(one_row.data, 2, 1, 1, 2, file.c_str());
    EXPECT_TRUE(same_rows({{0.0, 0.0}}, one_row.values()));
    EXPECT_EQ(text_file_bytes("3.5\t0\n-2\t0\n"), read_file(file));
}

TEST(NormalizeSample, ANaNSpoilsAStandardisedColumnButNotARangeScaledOne)
{
    const Rows rows = {{1.0}, {NAN}, {3.0}};
    TestMatrix standard(rows);
    svm_normalize_sample(standard.data, 1, 3, 1, 0, "");
    // The NaN enters the mean and the deviation, and through them every row of the column.
    EXPECT_TRUE(same_rows({{NAN}, {NAN}, {NAN}}, standard.values()));
    TestMatrix range(rows);
    svm_normalize_sample(range.data, 1, 3, 3, 0, "");
    // Minimum and maximum pass over the NaN and come out as 1 and 3, so mid-range is 2 and
    // half-range 1. The NaN value itself stays NaN.
    EXPECT_TRUE(same_rows({{-1.0}, {NAN}, {1.0}}, range.values()));
}

struct TestMethodCase {
    int scaling_method;
    // When false, the call gets a null training matrix and a training row count of 0.
    bool training_matrix_given;
    Rows expected;
    const std::string *expected_file;  // null: no range file
};

const std::string prediction_standard_file = "2\t1\n4\t2\n";
const std::string prediction_range_file = "1\t3\t2\t2\n2\t6\t4\t4\n";
// Both steps give these values, since half of each column's range equals its deviation: 1 and 2.
// Only the range file tells methods 1 and 3 apart here.
const Rows prediction_own_scaled = {{-1.0, -1.0}, {0.0, 0.0}, {1.0, 1.0}};

TEST(NormalizeTest, ScalesThePredictionRowsByEveryMethod)
{
    // Method 2 uses the training mean 0.5 and deviation 1, so 1 becomes 0.5; method 4 uses
    // mid-range 1 and half-range 1, so 3 becomes 2. Column 1 loses 5 under both. Without training
    // rows these two methods leave the prediction rows alone and write no file, whereas 1 and 3 do
    // not depend on the training matrix.
    const TestMethodCase cases[] = {
        {1, true, prediction_own_scaled, &prediction_standard_file},
        {1, false, prediction_own_scaled, &prediction_standard_file},
        {3, true, prediction_own_scaled, &prediction_range_file},
        {3, false, prediction_own_scaled, &prediction_range_file},
        // The training statistics; the constant column is only centred, and
        // under 4 the value above the training maximum comes out above 1.
        {2, true, {{0.5, -3.0}, {1.5, -1.0}, {2.5, 1.0}}, &training_standard_file},
        {4, true, {{0.0, -3.0}, {1.0, -1.0}, {2.0, 1.0}}, &training_range_file},
        {2, false, prediction_rows, nullptr},
        {4, false, prediction_rows, nullptr},
        {0, true, prediction_rows, nullptr},
        {5, true, prediction_rows, nullptr},
        {-1, true, prediction_rows, nullptr}};
    for (const TestMethodCase &c : cases)
        for (int extra_output : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "scaling_method " << c.scaling_method << ", training matrix "
                         << (c.training_matrix_given ? "given" : "missing")
                         << ", extra_output " << extra_output);
            ScratchDir scratch;
            const std::string file = scratch.file("stem.rg2");
            TestMatrix training(training_rows);
            TestMatrix prediction(prediction_rows);
            testing::internal::CaptureStderr();
            if (c.training_matrix_given)
                svm_normalize_test(training.data, prediction.data, 2, 4, 3, c.scaling_method,
                                   extra_output, file.c_str());
            else
                svm_normalize_test(nullptr, prediction.data, 2, 0, 3, c.scaling_method,
                                   extra_output, file.c_str());
            std::string errors = testing::internal::GetCapturedStderr();
            expect_scaled(prediction, c.expected, file, extra_output, c.expected_file);
            // The training rows are a source of statistics and must come back unscaled, also under
            // methods 2 and 4.
            EXPECT_TRUE(same_rows(training_rows, training.values()));
            // A missing training matrix or an unknown method is passed over in silence.
            EXPECT_EQ("", errors);
        }
}

TEST(NormalizeTest, NoPredictionRowsStillWriteTheTrainingStatistics)
{
    const std::string *files[] = {&training_standard_file, &training_range_file};
    const int methods[] = {2, 4};
    for (int m = 0; m < 2; m++) {
        ScratchDir scratch;
        const std::string file = scratch.file("stem.rg2");
        TestMatrix training(training_rows);
        // With 0 prediction rows the null matrix is not a failure: the statistics come from the 4
        // training rows and reach the file anyway.
        svm_normalize_test(training.data, nullptr, 2, 4, 0, methods[m], 2, file.c_str());
        EXPECT_EQ(text_file_bytes(*files[m]), read_file(file)) << "method " << methods[m];
    }
}

TEST(NormalizeTest, TrainingRowsWithNoRowCountAreNotRead)
{
    TestMatrix training(training_rows);
    TestMatrix prediction(prediction_rows);
    for (int rows : {0, -1}) {
        testing::internal::CaptureStderr();
        // A row count of 0 or -1 counts as no training rows although the matrix is given. Method 2
        // then changes nothing, which lets both rounds share one prediction matrix.
        svm_normalize_test(training.data, prediction.data, 2, rows, 3, 2, 0, "");
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(same_rows(prediction_rows, prediction.values()));
    }
}

// A statistic whose allocation fails is missing: the scaling drops what
// needs it and no range file is written; the leak check of the sanitized
// build sees that the other statistics were released.
struct FailureCase {
    int scaling_method;
    long failing_allocation;  // allocations in order: mean, std, or range,
                              // mid-range, minimum, maximum
    Rows expected;
};

TEST(NormalizeSample, AStatisticWithoutMemoryIsMissing)
{
    // Column 0 has mean 2 and deviation 1, column 1 mean 4 and deviation 2, so a lost mean and a
    // lost deviation leave different results.
    const Rows rows = {{1.0, 2.0}, {2.0, 4.0}, {3.0, 6.0}};
    const Rows scaled = {{-1.0, -1.0}, {0.0, 0.0}, {1.0, 1.0}};
    // Without the mean, column 1 is just divided by 2 and gives 1, 2, 3; without the deviation it
    // is just centred and gives -2, 0, 2. Range scaling loses everything with the range or
    // mid-range, and nothing with the minimum or maximum.
    const FailureCase cases[] = {
        {1, 1, {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}}},    // no mean: divided only
        {1, 2, {{-1.0, -2.0}, {0.0, 0.0}, {1.0, 2.0}}},  // no deviation: centred only
        {3, 1, rows},                                     // no range: unchanged
        {3, 2, rows},                                     // no mid-range: unchanged
        {3, 3, scaled},                                   // minimum: the file alone
        {3, 4, scaled}};                                  // maximum: the file alone
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << c.scaling_method
                                        << ", allocation " << c.failing_allocation);
        ScratchDir scratch;
        const std::string file = scratch.file("stem.rg1");
        TestMatrix matrix(rows);
        // Armed after the folder, the file name and the matrix are made, so that allocation 1 is
        // the first one inside the call.
        alloc_failure_arm(c.failing_allocation);
        svm_normalize_sample(matrix.data, 2, 3, c.scaling_method, 2, file.c_str());
        alloc_failure_disarm();
        EXPECT_TRUE(same_rows(c.expected, matrix.values()));
        // extra_output is 2 throughout, so the missing statistic is what keeps the file from being
        // written, even where the scaling itself was complete.
        EXPECT_FALSE(file_exists(file));
    }
}

}  // namespace
