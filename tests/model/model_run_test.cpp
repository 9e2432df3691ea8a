// Training and prediction through Example5: run modes 1, 2 and 3, the model
// file against libsvm's own svm-train, and runs on two threads sharing a
// model file.
#include "barsvm.h"

#include "labels/label_rule.h"
#include "driver/rows.h"
#include "model_test_data.h"
#include "scaling/scaling.h"
#include "run_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class ModelRun : public RunTest {
protected:
    ModelRun() : RunTest(300, 40, 21) {}
    const int prediction_rows = 38;

    int run(int run_mode, const std::string &base_name)
    {
        RunArgs a = args;
        a.run_mode = run_mode;
        a.base_name = base_name;
        return run_example5(bars, a, buffer.data());
    }
    std::string model_of(const std::string &base_name) { return read_text_file(base_name + ".mod"); }

    std::vector<double> predictions() const
    {
        return std::vector<double>(buffer.begin(), buffer.begin() + prediction_rows);
    }
};

bool all_labels(const std::vector<double> &values)
{
    for (double v : values)
        if (v != BARSVM_BUY && v != BARSVM_SELL && v != BARSVM_NONE)
            return false;
    return true;
}

TEST_F(ModelRun, PredictsFromTheModelOfAnEarlierTrainingRun)
{
    ASSERT_EQ(0, run(BARSVM_TRAIN, args.base_name));
    EXPECT_TRUE(untouched_from(0));
    std::string model = model_of(args.base_name);
    // All three labels were present in training.
    EXPECT_NE(std::string::npos, model.find("\nnr_class 3\n")) << model.substr(0, 300);

    ASSERT_EQ(0, run(BARSVM_PREDICT, args.base_name));
    EXPECT_TRUE(all_labels(predictions()));
    EXPECT_TRUE(untouched_from(prediction_rows));
    std::vector<double> predicted = predictions();

    // Run mode 3 writes the same model and predicts from it as read back.
    std::string both = scratch.file("both");
    buffer.assign(buffer.size(), untouched);
    ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT, both));
    EXPECT_EQ(model, model_of(both));
    EXPECT_EQ(predicted, predictions());
    EXPECT_TRUE(untouched_from(prediction_rows));
}

TEST_F(ModelRun, OneClassOfLabelsGivesAModelThatPredictsIt)
{
    args.horizon = 0;  // every label is none
    ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT, args.base_name));
    EXPECT_EQ(std::vector<double>(prediction_rows, BARSVM_NONE), predictions());
}

TEST_F(ModelRun, AModelThatCannotBeLoadedStopsThePrediction)
{
    args.extra_output = 1;
    std::string mod = args.base_name + ".mod";
    const struct {
        const char *name;
        bool exists;
        const char *contents;
    } cases[] = {{"missing", false, ""},
                 {"truncated", true, "svm_type c_svc\nkernel_type rbf\ngamma 0.5\nnr_class 2\n"
                                     "total_sv 2\nrho 0.1\nlabel 1 -1\nnr_sv 1 1\nSV\n1 1:0.5 \n"},
                 // Complete, but it would predict 7.
                 {"label 7", true, "svm_type c_svc\nkernel_type rbf\ngamma 0.5\nnr_class 2\n"
                                   "total_sv 2\nrho 0.1\nlabel 7 -1\nnr_sv 1 1\nSV\n1 1:0.5 \n"
                                   "-1 1:-0.5 \n"}};
    for (const auto &c : cases) {
        if (c.exists)
            write_file(mod, c.contents);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, run(BARSVM_PREDICT, args.base_name)) << c.name;
        EXPECT_EQ("can't open file " + mod + "\n", testing::internal::GetCapturedStderr())
            << c.name;
        EXPECT_TRUE(untouched_from(0)) << c.name;
        EXPECT_FALSE(file_exists(args.base_name + ".out")) << c.name;
    }
}

TEST_F(ModelRun, RunMode3StopsWhenTrainingFails)
{
    // A refused parameter, then a model file name that a folder holds.
    args.svm_c = 0.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, run(BARSVM_TRAIN_AND_PREDICT, args.base_name));
    EXPECT_EQ("C <= 0\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path));

    args.svm_c = 1.0;
    std::string mod = args.base_name + ".mod";
    std::filesystem::create_directory(mod);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, run(BARSVM_TRAIN_AND_PREDICT, args.base_name));
    EXPECT_EQ("can't open file " + mod + "\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(untouched_from(0));
    EXPECT_TRUE(std::filesystem::is_empty(mod));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(scratch.path),
                               std::filesystem::directory_iterator()));
}

#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
// The scaled training rows of `args` in libsvm's sparse text format.
std::string scaled_training_rows(const Bars &bars, const RunArgs &args)
{
    struct host_bars host = {bars.stamp.data(), bars.entry.data(), bars.low.data(),
                             bars.high.data(), {}};
    for (int s = 0; s < SERIES_COUNT; s++)
        host.series[s] = bars.series[s].data();
    struct label_rule rule = label_rule_from_points(args.horizon, args.stop_points,
                                                    args.target_points, args.point_size,
                                                    args.spread_points);
    struct run_data data = {};
    data.training_rows = args.history_bars - args.horizon - 2;
    EXPECT_EQ(0, rows_build_training(&data, &host, &rule, args.point_size));
    svm_normalize_sample(data.training_matrix, FEATURE_COUNT, data.training_rows,
                         args.scaling_method, 0, "");
    std::string text = libsvm_text_rows(data.label_vector, data.training_matrix, FEATURE_COUNT,
                                        data.training_rows);
    run_data_free(&data);
    return text;
}
#endif

TEST_F(ModelRun, WritesTheModelThatSvmTrainWrites)
{
#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
    // C and gamma that svm-train's single-precision options hold exactly.
    // Under methods 2 and 4 the statistics go to a file of their own and
    // the model file stays libsvm's.
    args.svm_c = 1.0;
    args.svm_gamma = 0.0625;
    for (int method : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "scaling_method " << method);
        args.scaling_method = method;
        ASSERT_EQ(0, run(BARSVM_TRAIN, args.base_name));
        std::string rows = scratch.file("rows.txt");
        std::string reference = scratch.file("reference.mod");
        write_file(rows, scaled_training_rows(bars, args));
        std::string command = std::string("\"") + BARSVM_SVM_TRAIN + "\" -q -c 1 -g 0.0625 \"" +
                              rows + "\" \"" + reference + "\"";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        std::string model = model_of(args.base_name);
        EXPECT_NE(std::string::npos, model.find("\nnr_class 3\n"));
        EXPECT_EQ(read_file(reference), model);
    }
#else
    GTEST_SKIP() << "svm-train is not available";
#endif
}

TEST_F(ModelRun, PredictsFromModelsThatSvmTrainMadeFromTheTrnExport)
{
#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
    // Every kernel but the precomputed one, and nu-classification.
    args.export_format = 3;
    ASSERT_EQ(0, run(BARSVM_TRAIN, args.base_name));
    for (const char *options : {"-t 0", "-t 1", "-t 2", "-t 3", "-s 1 -n 0.1"}) {
        std::string command = std::string("\"") + BARSVM_SVM_TRAIN + "\" -q " + options + " \"" +
                              args.base_name + ".trn\" \"" + args.base_name + ".mod\"";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        buffer.assign(buffer.size(), untouched);
        EXPECT_EQ(0, run(BARSVM_PREDICT, args.base_name)) << options;
        EXPECT_TRUE(all_labels(predictions())) << options;
    }
#else
    GTEST_SKIP() << "svm-train is not available";
#endif
}

// The writer alternates two models; every prediction run must load one of
// them whole, and under scaling method 2 with its own statistics, also
// when it names the base name in another spelling, which the lock of the
// model's name does not order and the pair's lock file does.
TEST_F(ModelRun, PredictionsReadOneWholeModelWhileAnotherThreadReplacesIt)
{
    const struct {
        int method;
        const char *reader_stem;
    } cases[] = {{1, "stem"}, {2, "stem"}, {2, "./stem"}};
    for (const auto &c : cases) {
        const int method = c.method;
        SCOPED_TRACE(testing::Message() << "scaling_method " << method << ", the reader's "
                                        << c.reader_stem);
        ScratchDir folder;
        args.base_name = folder.file("stem");
        args.scaling_method = method;
        // Labels close together, so that the two models predict apart.
        args.stop_points = 8;
        args.target_points = 8;
        std::vector<double> expected[2];
        const double costs[2] = {1.0, 100.0};
        for (int k = 0; k < 2; k++) {
            args.svm_c = costs[k];
            ASSERT_EQ(0, run(BARSVM_TRAIN_AND_PREDICT, args.base_name));
            expected[k] = predictions();
        }
        ASSERT_NE(expected[0], expected[1]);
        std::atomic<bool> writing{true};
        std::atomic<int> writer_failures{0};
        std::thread writer([&] {
            RunArgs a = args;
            a.run_mode = BARSVM_TRAIN;
            for (int i = 0; i < 12; i++) {
                a.svm_c = costs[i % 2];
                writer_failures += run_example5(bars, a, nullptr) != 0;
            }
            writing = false;
        });
        RunArgs a = args;
        a.run_mode = BARSVM_PREDICT;
        a.base_name = folder.file(c.reader_stem);
        int reads = 0, read_failures = 0, unknown_predictions = 0;
        while (writing || reads < 12) {
            std::vector<double> out(prediction_rows, untouched);
            reads++;
            if (run_example5(bars, a, out.data()) != 0)
                read_failures++;
            else if (out != expected[0] && out != expected[1])
                unknown_predictions++;
        }
        writer.join();
        EXPECT_EQ(0, writer_failures.load());
        EXPECT_EQ(0, read_failures) << "of " << reads;
        EXPECT_EQ(0, unknown_predictions) << "of " << reads;
        // Nothing but the model, and its statistics with their lock file,
        // is left in the folder: no temporary file.
        EXPECT_EQ(method == 2 ? 3 : 1,
                  std::distance(std::filesystem::directory_iterator(folder.path),
                                std::filesystem::directory_iterator()));
    }
}

}  // namespace
