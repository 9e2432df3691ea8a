// Prediction-only runs under scaling methods 2 and 4, which scale their rows
// with the statistics that the training run saved beside its model in
// base_name + ".scl": the same predictions as a run that trains and
// predicts, every kind of bad statistics file refused, and methods 1 and 3
// untouched by any such file.
#include "barsvm.h"

#include "alloc_failure.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SavedStatistics : public RunTest {
protected:
    // Labels close together, and a cost that lets the model tell them apart
    // in the prediction rows.
    SavedStatistics() : RunTest(300, 40, 21)
    {
        args.stop_points = 8;
        args.target_points = 8;
        args.svm_c = 100.0;
    }
    const int prediction_rows = 38;

    std::string scl() const { return args.base_name + ".scl"; }

    int run(int run_mode, const std::string &base_name)
    {
        RunArgs a = args;
        a.run_mode = run_mode;
        a.base_name = base_name;
        return run_example5(bars, a, buffer.data());
    }
    int run(int run_mode) { return run(run_mode, args.base_name); }

    std::vector<double> predictions() const
    {
        return std::vector<double>(buffer.begin(), buffer.begin() + prediction_rows);
    }
    void clear_buffer() { buffer.assign(buffer.size(), untouched); }
};

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// The lines of a text, each without its "\n".
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string text_of(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Line `index` with its first field replaced by `field`.
std::string with_field(const std::string &text, size_t index, const std::string &field)
{
    std::vector<std::string> lines = lines_of(text);
    std::string &line = lines.at(index);
    line = field + line.substr(line.find('\t'));
    return text_of(lines);
}

std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST_F(SavedStatistics, TrainingThenPredictionEqualsTrainingAndPrediction)
{
    args.extra_output = 2;
    for (int method : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        args.scaling_method = method;
        std::string both = scratch.file("both" + std::to_string(method));
        clear_buffer();
        ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT, both));
        std::vector<double> expected = predictions();
        std::string model = read_text_file(both + ".mod");
        EXPECT_NE(std::string::npos, model.find("\nnr_class 3\n"));  // all three labels

        clear_buffer();
        ASSERT_EQ(0, run(BARSVM_TRAIN));
        EXPECT_TRUE(untouched_from(0));
        // The same statistics, followed under method 4 by those of the
        // method-2 model that the training replaced.
        const std::string fresh = read_file(both + ".scl"), replacing = read_file(scl());
        EXPECT_EQ(fresh, replacing.substr(0, fresh.size()));
        EXPECT_EQ(method == 2, fresh == replacing);
        testing::internal::CaptureStderr();
        ASSERT_EQ(0, run(BARSVM_PREDICT));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_TRUE(same_bits(expected, predictions()));
        EXPECT_TRUE(untouched_from(prediction_rows));
        // The prediction scaling applied the same statistics.
        EXPECT_EQ(read_file(both + ".rg2"), read_file(args.base_name + ".rg2"));
        // Unscaled rows would have given one label for every bar.
        for (double label : {BARSVM_BUY, BARSVM_SELL, BARSVM_NONE})
            EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), label));
    }
}

TEST_F(SavedStatistics, ABadStatisticsFileStopsThePrediction)
{
    args.extra_output = 1;
    for (int method : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        args.scaling_method = method;
        RunArgs other = args;
        other.svm_c = 10.0;
        other.base_name = scratch.file("other" + std::to_string(method));
        ASSERT_EQ(0, run_example5(bars, other, nullptr));
        ASSERT_EQ(0, run(BARSVM_TRAIN));
        const std::string good = read_text_file(scl());
        const std::string other_model = read_file(other.base_name + ".scl");
        ASSERT_NE(good, read_text_file(other.base_name + ".scl"));
        const std::string method_line = "scaling_method " + std::to_string(method);
        const std::string other_method = "scaling_method " + std::to_string(6 - method);
        std::vector<std::string> fewer = lines_of(good);
        fewer.pop_back();
        const struct {
            const char *name;
            bool exists;
            std::string contents;
        } cases[] = {
            {"missing", false, ""},
            {"empty", true, ""},
            {"truncated", true, good.substr(0, good.size() / 2)},
            {"last line end cut off", true, good.substr(0, good.size() - 1)},
            {"wrong method", true, replaced(good, method_line, other_method)},
            {"wrong column count", true, replaced(text_of(fewer), "columns 27", "columns 26")},
            {"a line missing", true, text_of(fewer)},
            {"a line too many", true, good + lines_of(good).back() + "\n"},
            {"a non-number", true, with_field(good, 7, "x")},
            {"a decimal number", true, with_field(good, 7, "1.5")},
            {"NaN", true, with_field(good, 8, "nan")},
            {"infinity", true, with_field(good, 9, "inf")},
            {"another model's statistics", true, other_model},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            std::remove(scl().c_str());
            std::remove((args.base_name + ".out").c_str());
            if (c.exists)
                write_file(scl(), c.contents);
            clear_buffer();
            testing::internal::CaptureStderr();
            EXPECT_EQ(-1, run(BARSVM_PREDICT));
            EXPECT_EQ("can't open file " + scl() + "\n", testing::internal::GetCapturedStderr());
            EXPECT_TRUE(untouched_from(0));
            EXPECT_FALSE(file_exists(args.base_name + ".out"));
        }

        // Line ends of either kind are read on every platform.
        std::vector<double> expected;
        for (const std::string &contents : {good, crlf(good)}) {
            write_file(scl(), contents);
            ASSERT_EQ(0, run(BARSVM_PREDICT));
            if (expected.empty())
                expected = predictions();
            EXPECT_EQ(expected, predictions());
            EXPECT_TRUE(file_exists(args.base_name + ".out"));
        }
    }
}

TEST_F(SavedStatistics, Methods1And3NeitherWriteNorReadOne)
{
    for (int method : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        args.scaling_method = method;
        std::remove(scl().c_str());
        ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT));
        EXPECT_FALSE(file_exists(scl()));
        std::vector<double> expected = predictions();

        // A stale file of a training under method 2, then one that is no
        // statistics file at all.
        RunArgs stale = args;
        stale.scaling_method = 2;
        stale.base_name = scratch.file("stale");
        ASSERT_EQ(0, run_example5(bars, stale, nullptr));
        for (const std::string &contents : {read_file(stale.base_name + ".scl"),
                                            std::string("not statistics\n")}) {
            write_file(scl(), contents);
            clear_buffer();
            ASSERT_EQ(0, run(BARSVM_PREDICT));
            EXPECT_EQ(expected, predictions());
            clear_buffer();
            ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT));
            EXPECT_EQ(expected, predictions());
            EXPECT_EQ(contents, read_file(scl()));
        }
    }
}

TEST_F(SavedStatistics, AStatisticsFileThatCannotBeWrittenFailsTheTraining)
{
    // A folder holds the name.
    args.scaling_method = 2;
    std::filesystem::create_directory(scl());
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, run(BARSVM_TRAIN_AND_PREDICT));
    EXPECT_EQ("can't open file " + scl() + "\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(untouched_from(0));
    EXPECT_FALSE(file_exists(args.base_name + ".mod"));
    // The folder and the pair's lock file, nothing else.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(scratch.path),
                               std::filesystem::directory_iterator()));
}

// Every allocation of a training run and of a prediction run under method 2
// failed in turn: the run stops with one line, nothing predicted and the
// statistics file as it was, or it finishes with the same files; the
// sanitized build sees that nothing leaked.  (A training run must never
// train on rows scaled otherwise than its saved statistics say.)
TEST_F(SavedStatistics, EveryAllocationFailureIsReportedAndReleased)
{
    args.scaling_method = 2;
    ASSERT_EQ(0, run(BARSVM_TRAIN));
    const std::string saved = read_file(scl());
    for (int run_mode : {BARSVM_TRAIN, BARSVM_PREDICT}) {
        SCOPED_TRACE(testing::Message() << "run mode " << run_mode);
        for (long nth = 1;; nth++) {
            clear_buffer();
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            alloc_failure_arm(nth);
            int result = run(run_mode);
            long allocations = alloc_failure_count();
            alloc_failure_disarm();
            std::string errors = testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            if (result == 0 && allocations < nth)
                break;
            // Some allocations have a fallback (a range file that is not
            // asked for); the files are then those of before.
            EXPECT_EQ(saved, read_file(scl())) << "allocation " << nth << ": " << errors;
            if (result == 0)
                continue;
            ASSERT_EQ(-1, result) << "allocation " << nth;
            EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
            EXPECT_TRUE(untouched_from(0)) << "allocation " << nth;
        }
    }
}

// The statistics file is the same text under a comma-decimal locale, and
// it is read there as it was written.
TEST_F(SavedStatistics, TheFileIsTheSameUnderACommaDecimalLocale)
{
    args.scaling_method = 2;
    ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT));
    const std::string c_locale_file = read_file(scl());
    const std::vector<double> expected = predictions();

    std::string previous = std::setlocale(LC_ALL, nullptr);
    const char *comma = nullptr;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"})
        if (std::setlocale(LC_ALL, name) != nullptr) {
            comma = name;
            break;
        }
    if (comma == nullptr || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no comma-decimal locale is installed";
    }
    std::remove(scl().c_str());
    clear_buffer();
    int trained = run(BARSVM_TRAIN);
    std::string comma_file = read_file(scl());
    int predicted = run(BARSVM_PREDICT);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(0, trained);
    ASSERT_EQ(0, predicted);
    EXPECT_EQ(c_locale_file, comma_file) << "under " << comma;
    EXPECT_EQ(expected, predictions());
}

}  // namespace
