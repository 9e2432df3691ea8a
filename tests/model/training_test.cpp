// The sparse training problem, the parameters that reach the model file, and
// every refusal of svm_create_model_dyn_par.
#include "model/training.h"

#include "alloc_failure.h"
#include "model_test_data.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

std::vector<std::string> folder_entries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(TrainingSet, HoldsOnlyValuesUnequalToZeroInOneBlock)
{
    // An all-zero row, then -0.0 (no node) and NaN (a node), then no zero.
    const double values[3][3] = {{0.0, 0.0, 0.0}, {-0.0, 1.5, nan_value}, {1.0, 2.0, 3.0}};
    const double *rows[3] = {values[0], values[1], values[2]};
    const double labels[3] = {1.0, -1.0, -2.0};
    ASSERT_EQ(8u, training_node_count(rows, 3, 3));

    struct training_set set;
    ASSERT_EQ(0, training_set_build(&set, labels, rows, 3, 3));
    EXPECT_EQ(3, set.problem.l);
    // Each row starts right after the terminator of the row before.
    EXPECT_EQ(set.nodes, set.problem.x[0]);
    EXPECT_EQ(set.nodes + 1, set.problem.x[1]);
    EXPECT_EQ(set.nodes + 4, set.problem.x[2]);
    const int indices[8] = {-1, 2, 3, -1, 1, 2, 3, -1};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(indices[k], set.nodes[k].index) << "node " << k;
    EXPECT_EQ(1.5, set.nodes[1].value);
    EXPECT_TRUE(std::isnan(set.nodes[2].value));
    EXPECT_EQ(3.0, set.nodes[6].value);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(labels[i], set.problem.y[i]);
    training_set_free(&set);
}

class Training : public testing::Test {
protected:
    ScratchDir scratch;
    std::string model_file = scratch.file("m.mod");
    Samples samples = three_class_samples(60, 3);
    std::vector<const double *> rows = samples.row_pointers();

    int train(double C, double gamma, const std::string &file)
    {
        return svm_create_model_dyn_par(samples.labels.data(), rows.data(), SAMPLE_COLUMNS,
                                        samples.rows(), file.c_str(), C, gamma);
    }
};

// Kernel columns come from a dense copy of the rows when they hold at least
// half their values, else from libsvm's nodes; either way the model is
// svm-train's, byte for byte, also where rows repeat, so that gradients
// tie, and where a row holds only zeros.
TEST_F(Training, ModelsAreSvmTrainsForDenseSparseAndRepeatedRows)
{
#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
    const Samples base = three_class_samples(400, 5);
    // Each row i is row source(i) of base with some of its values zero.
    const struct {
        const char *name;
        int period;  // rows repeat with this period, or 0
        bool (*zero)(int source, int j);
    } shapes[] = {
        {"every value present", 0, [](int, int) { return false; }},
        {"one value in seven zero", 0, [](int i, int j) { return (i + j) % 7 == 0; }},
        {"five values in six zero", 0, [](int i, int j) { return j > 0 && (i + j) % 6 != 0; }},
        {"rows repeated, one of them all zero", 150, [](int i, int) { return i == 7; }},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.name);
        samples = base;
        for (int i = 0; i < samples.rows(); i++) {
            int source = shape.period > 0 ? i % shape.period : i;
            for (int j = 0; j < SAMPLE_COLUMNS; j++) {
                double value = base.values[(size_t)source * SAMPLE_COLUMNS + j];
                samples.row(i)[j] = shape.zero(source, j) ? 0.0 : value != 0.0 ? value : 0.25;
            }
            samples.labels[(size_t)i] = base.labels[(size_t)source];
        }
        rows = samples.row_pointers();
        ASSERT_EQ(0, train(1.0, 0.0625, model_file));
        EXPECT_EQ(svm_train_model(samples, scratch.file("rows.txt"), scratch.file("reference.mod")),
                  read_file(model_file));
    }
#else
    GTEST_SKIP() << "svm-train is not available";
#endif
}

TEST_F(Training, GammaZeroOrNegativeZeroBecomesOneOverTheColumns)
{
    // One file throughout: each call replaces the model of the one before.
    const struct {
        double gamma;
        const char *line;
    } cases[] = {{0.0, "\ngamma 0.037037037037037035\n"},
                 {0.5, "\ngamma 0.5\n"},
                 {-0.0, "\ngamma 0.037037037037037035\n"}};
    for (const auto &c : cases) {
        ASSERT_EQ(0, train(1.0, c.gamma, model_file)) << c.gamma;
        std::string model = read_text_file(model_file);
        EXPECT_NE(std::string::npos, model.find(c.line)) << c.gamma << "\n" << model;
        EXPECT_NE(std::string::npos, model.find("\nnr_class 3\n"));
        EXPECT_EQ(0u, model.find("svm_type c_svc\nkernel_type rbf\n"));
    }
    EXPECT_EQ(std::vector<std::string>{"m.mod"}, folder_entries(scratch.path));
}

TEST_F(Training, RefusalsLeaveTheOldModelAndNoOtherFile)
{
    struct Case {
        const char *name;
        int rows, columns;
        double C, gamma;
        int poisoned_row;  // -1: none; its feature 4, or its label when poison_label
        bool poison_label;
        double poison;
        const char *message;
    };
    const int all = 60;
    const Case cases[] = {
        {"no rows", 0, SAMPLE_COLUMNS, 1, 0, -1, false, 0, "no training rows\n"},
        {"no columns", all, 0, 1, 0, -1, false, 0, "no training columns\n"},
        {"C NaN", all, SAMPLE_COLUMNS, nan_value, 0, -1, false, 0,
         "svm_c must be a finite number\n"},
        {"C infinite", all, SAMPLE_COLUMNS, infinity, 0, -1, false, 0,
         "svm_c must be a finite number\n"},
        {"gamma NaN", all, SAMPLE_COLUMNS, 1, nan_value, -1, false, 0,
         "svm_gamma must be a finite number\n"},
        {"gamma -infinite", all, SAMPLE_COLUMNS, 1, -infinity, -1, false, 0,
         "svm_gamma must be a finite number\n"},
        {"C 0", all, SAMPLE_COLUMNS, 0, 0, -1, false, 0, "C <= 0\n"},
        {"gamma negative", all, SAMPLE_COLUMNS, 1, -1, -1, false, 0, "gamma < 0\n"},
        {"NaN feature", all, SAMPLE_COLUMNS, 1, 0, 3, false, nan_value,
         "training row 3 holds a value that is not finite\n"},
        {"infinite feature", all, SAMPLE_COLUMNS, 1, 0, 59, false, -infinity,
         "training row 59 holds a value that is not finite\n"},
        {"NaN label", all, SAMPLE_COLUMNS, 1, 0, 5, true, nan_value,
         "training row 5 holds a value that is not finite\n"},
        // Finite, but its square alone exceeds half the largest double: the
        // kernel of the row with itself would be NaN, and so would rho.
        {"feature near 1e154", all, SAMPLE_COLUMNS, 1, 0, 7, false, 1.2e154,
         "training row 7 is too large for the RBF kernel\n"},
        {"feature whose square overflows", all, SAMPLE_COLUMNS, 1, 0, 0, false, -1e200,
         "training row 0 is too large for the RBF kernel\n"},
    };
    const std::string old_model = "an earlier model\n";
    for (const Case &c : cases) {
        Samples poisoned = samples;
        if (c.poisoned_row >= 0) {
            if (c.poison_label)
                poisoned.labels[(size_t)c.poisoned_row] = c.poison;
            else
                poisoned.row(c.poisoned_row)[4] = c.poison;
        }
        std::vector<const double *> poisoned_rows = poisoned.row_pointers();
        write_file(model_file, old_model);
        testing::internal::CaptureStderr();
        int result = svm_create_model_dyn_par(poisoned.labels.data(), poisoned_rows.data(),
                                              c.columns, c.rows, model_file.c_str(), c.C,
                                              c.gamma);
        EXPECT_EQ(c.message, testing::internal::GetCapturedStderr()) << c.name;
        EXPECT_EQ(-1, result) << c.name;
        EXPECT_EQ(old_model, read_file(model_file)) << c.name;
        EXPECT_EQ(std::vector<std::string>{"m.mod"}, folder_entries(scratch.path)) << c.name;
    }
}

TEST_F(Training, RowsJustWithinTheKernelBoundTrain)
{
    // 9e153 squared is 8.1e307, below half the largest double.
    samples.row(7)[4] = 9e153;
    ASSERT_EQ(0, train(1.0, 0.0, model_file));
    EXPECT_NE(std::string::npos, read_text_file(model_file).find("\nnr_class 3\n"));
}

TEST_F(Training, AModelThatCannotBeWrittenIsReported)
{
    // A missing folder, and a name that a folder holds (refused unopened).
    std::string missing = scratch.file("missing/m.mod");
    std::string folder = scratch.file("folder.mod");
    std::filesystem::create_directory(folder);
    for (const std::string &file : {missing, folder}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, train(1.0, 0.0, file));
        EXPECT_EQ("can't open file " + file + "\n", testing::internal::GetCapturedStderr());
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(std::vector<std::string>{"folder.mod"}, folder_entries(scratch.path));
}

TEST_F(Training, EveryAllocationFailureIsReportedAndReleased)
{
    // Fails allocation 1, 2, ... until training needs no more; the sanitizer
    // build reports anything left unreleased.  A trial either fails, writing
    // nothing, or, where training can do without the block (the batch of
    // the kernel cache's swaps), writes the model of the unfailed run.
    ASSERT_EQ(0, train(1.0, 0.0, model_file));
    const std::string clean_model = read_text_file(model_file);
    long failed = 0;
    for (long nth = 1;; nth++) {
        std::filesystem::remove(model_file);
        testing::internal::CaptureStderr();
        alloc_failure_arm(nth);
        int result = train(1.0, 0.0, model_file);
        long made = alloc_failure_count();
        alloc_failure_disarm();
        std::string message = testing::internal::GetCapturedStderr();
        if (made < nth) {
            EXPECT_EQ(0, result);
            EXPECT_EQ(clean_model, read_text_file(model_file));
            EXPECT_GT(failed, 3) << "one allocation each for labels, rows and nodes";
            break;
        }
        if (result == 0) {
            EXPECT_EQ("", message) << "allocation " << nth;
            EXPECT_EQ(clean_model, read_text_file(model_file)) << "allocation " << nth;
            continue;
        }
        failed++;
        EXPECT_EQ(-1, result) << "allocation " << nth;
        EXPECT_EQ("Not enough memory\n", message) << "allocation " << nth;
        EXPECT_FALSE(file_exists(model_file)) << "allocation " << nth;
    }
}

}  // namespace
