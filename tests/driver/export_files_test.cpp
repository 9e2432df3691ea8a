// The export files: every layout byte for byte, the formats that write
// nothing and the files that cannot be opened.
#include "barsvm.h"
#include "driver/export_files.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two training rows at bars 2 and 3 (horizon 2) and two prediction rows;
// series s holds 10 s + b at bar b, so a raw field names its series and bar.
class ExportFiles : public testing::Test {
protected:
    // A static const member of the fixture, so the test bodies and write() share one value. The
    // arrays below start their training data at bar 2 because of it, and changing it means moving
    // those values as well.
    static const int horizon = 2;
    ScratchDir scratch;
    std::string base_name = scratch.file("stem");

    // Fractions that show the stamp is rounded to a whole number and padded to ten characters:
    // 750.6 becomes "       751" and 1234567890.4 becomes "1234567890". The zeros stand at bars
    // that own no training row.
    std::vector<double> stamp = {0, 0, 750.6, 1234567890.4, 0, 0};
    std::vector<double> entry = {0, 0, 1.3, 1.30125, 0, 0};
    std::vector<double> low = {0, 0, 1.2995, 1.3, 0, 0};
    std::vector<double> high = {0, 0, 1.3004, 1.3013, 0, 0};
    // Six bars are needed: a raw row lists its own bar and the two after it, so the row at bar 3
    // reads up to bar 5.
    std::vector<double> series[SERIES_COUNT];
    std::vector<double> labels = {-2, 1};
    std::vector<double> training[2], prediction[2];
    std::vector<double *> training_pointers, prediction_pointers;
    // Holds only pointers into the vectors above. The fixture therefore never passes it to
    // run_data_free, and those vectors must not grow once SetUp has taken their addresses.
    struct run_data data = {};
    struct run_options options = {};

    void SetUp() override
    {
        for (int s = 0; s < SERIES_COUNT; s++)
            for (int b = 0; b < 6; b++)
                series[s].push_back(10 * s + b);
        // Seven values that exercise number formatting at six significant digits: 123456789 is
        // written as 1.23457e+08, 1/3 as 0.333333, and 1e-05 and -1e+20 keep their exponents. The
        // loop below appends features 8 to 27.
        training[1] = {0.53, -1.2, 0, 1e-05, 123456789, -1e+20, 1.0 / 3};
        for (int n = 1; n <= FEATURE_COUNT; n++) {
            // Runs from -3.25 at feature 1 through 0 at feature 14 to 3.25 at feature 27, so that
            // negative, zero and positive values all appear.
            training[0].push_back((n - 14) * 0.25);
            if (n >= 8)
                training[1].push_back(n * 1.5);
            // Eighths are exact in binary and have at most three decimals, so the expected text
            // involves no rounding: feature 1 is 0.125 in the first row and 12.625 in the second.
            prediction[0].push_back(n / 8.0);
            prediction[1].push_back((100 + n) / 8.0);
        }
        // The row addresses are taken only now that the rows are full, since push_back may move a
        // vector's storage.
        for (int j = 0; j < 2; j++) {
            training_pointers.push_back(training[j].data());
            prediction_pointers.push_back(prediction[j].data());
        }
        data.bars = {stamp.data(), entry.data(), low.data(), high.data(), {}};
        for (int s = 0; s < SERIES_COUNT; s++)
            data.bars.series[s] = series[s].data();
        data.training_rows = 2;
        data.label_vector = labels.data();
        data.training_matrix = training_pointers.data();
        // The prediction_vector member stays null from the initializer: the expected .tst rows
        // open with 0, not with a predicted label.
        data.prediction_rows = 2;
        data.prediction_matrix = prediction_pointers.data();
    }

    // Writes with export_format and returns stderr; the result goes to *result.
    std::string write(int export_format, int *result)
    {
        testing::internal::CaptureStderr();
        options.horizon = horizon;
        options.export_format = export_format;
        // Set again on each call because some tests assign a new base_name, which can leave an
        // earlier c_str() pointer dangling.
        options.base_name = base_name.c_str();
        *result = export_files_write(&data, &options);
        return testing::internal::GetCapturedStderr();
    }
    std::string contents(const char *extension) { return read_file(base_name + extension); }
    bool scratch_is_empty() const { return std::filesystem::is_empty(scratch.path); }
};

// Fields in order: bar, row number, stamp, entry, low, high, label, then the nine series at the
// row's bar, at the next bar and at the one after. In the first row 12 is series 1 at bar 2 and 84
// is series 8 at bar 4.
const char raw_csv[] =
    "2,0,       751,1.3,1.2995,1.3004,-2,"
    "2,12,22,32,42,52,62,72,82,3,13,23,33,43,53,63,73,83,4,14,24,34,44,54,64,74,84\n"
    "3,1,1234567890,1.30125,1.3,1.3013,1,"
    "3,13,23,33,43,53,63,73,83,4,14,24,34,44,54,64,74,84,5,15,25,35,45,55,65,75,85\n";

// The seven leading fields match the raw layout; the 27 values after them come from
// training_matrix instead of the series.
const char scaled_csv[] =
    "2,0,       751,1.3,1.2995,1.3004,-2,"
    "-3.25,-3,-2.75,-2.5,-2.25,-2,-1.75,-1.5,-1.25,-1,-0.75,-0.5,-0.25,0,"
    "0.25,0.5,0.75,1,1.25,1.5,1.75,2,2.25,2.5,2.75,3,3.25\n"
    "3,1,1234567890,1.30125,1.3,1.3013,1,"
    "0.53,-1.2,0,1e-05,1.23457e+08,-1e+20,0.333333,12,13.5,15,16.5,18,19.5,21,"
    "22.5,24,25.5,27,28.5,30,31.5,33,34.5,36,37.5,39,40.5\n";

// Each line is the label followed by index:value pairs counted from 1. Zeros are written out, as
// 14:0 in the first row and 3:0 in the second, so every line has all 27 pairs.
const char training_sparse[] =
    "-2 1:-3.25 2:-3 3:-2.75 4:-2.5 5:-2.25 6:-2 7:-1.75 8:-1.5 9:-1.25 10:-1 11:-0.75 "
    "12:-0.5 13:-0.25 14:0 15:0.25 16:0.5 17:0.75 18:1 19:1.25 20:1.5 21:1.75 22:2 23:2.25 "
    "24:2.5 25:2.75 26:3 27:3.25\n"
    "1 1:0.53 2:-1.2 3:0 4:1e-05 5:1.23457e+08 6:-1e+20 7:0.333333 8:12 9:13.5 10:15 "
    "11:16.5 12:18 13:19.5 14:21 15:22.5 16:24 17:25.5 18:27 19:28.5 20:30 21:31.5 22:33 "
    "23:34.5 24:36 25:37.5 26:39 27:40.5\n";

const char prediction_sparse[] =
    "0 1:0.125 2:0.25 3:0.375 4:0.5 5:0.625 6:0.75 7:0.875 8:1 9:1.125 10:1.25 11:1.375 "
    "12:1.5 13:1.625 14:1.75 15:1.875 16:2 17:2.125 18:2.25 19:2.375 20:2.5 21:2.625 "
    "22:2.75 23:2.875 24:3 25:3.125 26:3.25 27:3.375\n"
    "0 1:12.625 2:12.75 3:12.875 4:13 5:13.125 6:13.25 7:13.375 8:13.5 9:13.625 10:13.75 "
    "11:13.875 12:14 13:14.125 14:14.25 15:14.375 16:14.5 17:14.625 18:14.75 19:14.875 "
    "20:15 21:15.125 22:15.25 23:15.375 24:15.5 25:15.625 26:15.75 27:15.875\n";

TEST_F(ExportFiles, WritesEachLayoutByteForByte)
{
    int result;
    EXPECT_EQ("", write(BARSVM_EXPORT_CSV_RAW, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(text_file_bytes(raw_csv), contents(".csv"));

    // Reuses the .csv name of the raw export, so the comparison also shows that an existing file
    // is replaced, not appended to.
    EXPECT_EQ("", write(BARSVM_EXPORT_CSV_SCALED, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(text_file_bytes(scaled_csv), contents(".csv"));

    EXPECT_EQ("", write(BARSVM_EXPORT_SPARSE, &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(text_file_bytes(training_sparse), contents(".trn"));
    EXPECT_EQ(text_file_bytes(prediction_sparse), contents(".tst"));
}

TEST_F(ExportFiles, RawLayoutDoesNotReadTheScaledRows)
{
    // With a null matrix, reading a scaled row would crash rather than go unnoticed.
    data.training_matrix = nullptr;
    int result;
    write(BARSVM_EXPORT_CSV_RAW, &result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(text_file_bytes(raw_csv), contents(".csv"));
}

TEST_F(ExportFiles, RowsThatDoNotExistGiveEmptyFiles)
{
    // A run without prediction rows (run mode 1) still creates the .tst file.
    data.prediction_rows = 0;
    data.prediction_matrix = nullptr;
    int result;
    write(BARSVM_EXPORT_SPARSE, &result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(text_file_bytes(training_sparse), contents(".trn"));
    // Existence is checked separately from the contents, so that a missing file cannot pass for an
    // empty one.
    EXPECT_TRUE(file_exists(base_name + ".tst"));
    EXPECT_EQ("", contents(".tst"));

    data.training_rows = 0;
    data.label_vector = nullptr;
    data.training_matrix = nullptr;
    for (int format : {BARSVM_EXPORT_CSV_RAW, BARSVM_EXPORT_CSV_SCALED, BARSVM_EXPORT_SPARSE}) {
        // Old text makes the check meaningful: a file that the export left alone would still read
        // "old" instead of being empty.
        write_file(base_name + ".csv", "old");
        write_file(base_name + ".trn", "old");
        write(format, &result);
        EXPECT_EQ(0, result);
        EXPECT_EQ("", contents(format == BARSVM_EXPORT_SPARSE ? ".trn" : ".csv")) << format;
    }
}

TEST_F(ExportFiles, OtherFormatsWriteNothing)
{
    // Includes 0 and 4, the direct neighbours of the valid formats 1 to 3. An unknown format
    // counts as nothing to do, hence result 0 and no message.
    for (int format : {0, 4, -1, 1000}) {
        int result;
        EXPECT_EQ("", write(format, &result));
        EXPECT_EQ(0, result);
    }
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(ExportFiles, AFileThatCannotBeOpenedIsReported)
{
    // The .csv message names base_name itself, the sparse ones the full name.
    base_name = scratch.file("missing/stem");
    // Built after base_name changes, since each message copies it. The sparse case expects a
    // single line for .trn: the export stops there and does not go on to .tst.
    const struct {
        int format;
        std::string message;
    } cases[] = {
        {BARSVM_EXPORT_CSV_RAW, "can't open file " + base_name + "\n"},
        {BARSVM_EXPORT_CSV_SCALED, "can't open file " + base_name + "\n"},
        {BARSVM_EXPORT_SPARSE, "can't open file " + base_name + ".trn\n"},
    };
    for (const auto &c : cases) {
        int result;
        EXPECT_EQ(c.message, write(c.format, &result));
        EXPECT_EQ(-1, result);
    }
    EXPECT_TRUE(scratch_is_empty());
}

TEST_F(ExportFiles, ATestFileThatCannotBeOpenedLeavesACompleteTrainingFile)
{
    // A directory of that name makes opening the file for writing fail whatever the user's
    // permissions. The .trn file does not suffer from the later failure.
    std::filesystem::create_directory(base_name + ".tst");
    int result;
    EXPECT_EQ("can't open file " + base_name + ".tst\n", write(BARSVM_EXPORT_SPARSE, &result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ(text_file_bytes(training_sparse), contents(".trn"));
}

// Export files written by Example5 runs on generated bars: 33 training rows
// at bars 5 to 37 and 28 prediction rows.
class ExportRun : public testing::Test {
protected:
    ScratchDir scratch;
    Bars bars = random_bars(40, 7);
    RunArgs args;
    std::vector<double> buffer = std::vector<double>(28);

    void SetUp() override
    {
        // Each row reads two bars past its own, so training has 40 - 5 - 2 = 33 rows, the last at
        // bar 37 reading bar 39. Prediction has 30 - 2 = 28 rows, which is the size of buffer.
        args.history_bars = 40;
        args.predict_bars = 30;
        args.horizon = 5;
        args.base_name = scratch.file("stem");
    }
    int run() { return run_example5(bars, args, buffer.data()); }
    std::string contents(const char *extension) { return read_file(args.base_name + extension); }
    bool exists(const char *extension) { return file_exists(args.base_name + extension); }
};

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, and empty text gives no lines, so the size is the number
    // of rows.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ExportRun, ATrainingRunWritesWhatTheFormatSelects)
{
    const int training_rows = 33;
    for (int format : {0, 1, 2, 3, 4}) {
        // A new folder for each format keeps the files of one format from satisfying or breaking
        // the existence checks of the next.
        ScratchDir folder;
        args.base_name = folder.file("stem");
        args.export_format = format;
        EXPECT_EQ(0, run()) << format;
        EXPECT_EQ(format == 1 || format == 2, exists(".csv")) << format;
        EXPECT_EQ(format == 3, exists(".trn")) << format;
        EXPECT_EQ(format == 3, exists(".tst")) << format;
        if (format == 1 || format == 2) {
            std::vector<std::string> lines = lines_of(contents(".csv"));
            // Has to be an ASSERT, because the loop below indexes lines up to training_rows.
            ASSERT_EQ((size_t)training_rows, lines.size()) << format;
            for (int j = 0; j < training_rows; j++) {
                // The bar runs ahead of the row number by the horizon: row 0 starts with "5,0,"
                // and row 32 with "37,32,".
                std::string prefix =
                    std::to_string(args.horizon + j) + "," + std::to_string(j) + ",";
                EXPECT_EQ(prefix, lines[j].substr(0, prefix.size())) << format << " row " << j;
            }
        }
        if (format == 3) {
            EXPECT_EQ((size_t)training_rows, lines_of(contents(".trn")).size());
            EXPECT_EQ("", contents(".tst"));
        }
    }
}

TEST_F(ExportRun, TheRawLayoutIsTheSameForAnyScalingMethod)
{
    // Both are indexed by scaling method, as the loop appends one entry of each per method,
    // starting at 0.
    std::vector<std::string> raw, scaled;
    for (int method : {0, 1, 2, 3, 4}) {
        args.scaling_method = method;
        for (int format : {1, 2}) {
            args.export_format = format;
            ASSERT_EQ(0, run());
            (format == 1 ? raw : scaled).push_back(contents(".csv"));
        }
    }
    for (int method = 1; method <= 4; method++)
        EXPECT_EQ(raw[0], raw[method]) << "scaling method " << method;
    // Shows that the scaling method does reach the scaled layout; otherwise the equal raw files
    // would prove nothing.
    EXPECT_NE(scaled[0], scaled[1]);
    EXPECT_NE(scaled[1], scaled[3]);
}

TEST_F(ExportRun, APredictionRunWritesNoExport)
{
    // Leaves the model that the prediction runs below read. It must write no export itself, or the
    // checks at the end would fail.
    ASSERT_EQ(0, run());
    args.run_mode = 2;
    for (int format : {1, 2, 3}) {
        args.export_format = format;
        EXPECT_EQ(0, run()) << format;
    }
    EXPECT_FALSE(exists(".csv"));
    EXPECT_FALSE(exists(".trn"));
    EXPECT_FALSE(exists(".tst"));
}

TEST_F(ExportRun, ATrainAndPredictRunExportsItsPredictionRowsWithLabelZero)
{
    args.run_mode = 3;
    args.export_format = 3;
    ASSERT_EQ(0, run());
    EXPECT_EQ(33u, lines_of(contents(".trn")).size());
    std::vector<std::string> lines = lines_of(contents(".tst"));
    ASSERT_EQ(28u, lines.size());
    for (const std::string &line : lines)
        EXPECT_EQ("0 1:", line.substr(0, 4)) << line;
}

TEST_F(ExportRun, AnExportThatCannotBeOpenedEndsTheRunAfterTheReport)
{
    // The directory blocks only the .csv name, so the model and the report can still be written.
    std::filesystem::create_directory(args.base_name + ".csv");
    args.run_mode = 3;
    args.export_format = 1;
    args.extra_output = 1;
    testing::internal::CaptureStderr();
    int result = run();
    EXPECT_EQ("can't open file " + args.base_name + "\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(-1, result);
    // The predictions are delivered although the run returns -1, so a caller can find labels in
    // the buffer of a failed run.
    for (double p : buffer)
        EXPECT_TRUE(p == 1 || p == -1 || p == -2) << p;
    EXPECT_TRUE(exists(".mod"));
    EXPECT_TRUE(exists(".out"));
}

}  // namespace
