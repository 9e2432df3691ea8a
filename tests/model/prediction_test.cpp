// predict1 over a model read back from its file.
#include "model/prediction.h"

#include "alloc_failure.h"
#include "libsvm/support_vectors.h"
#include "model/model_file.h"
#include "model_test_data.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Trains a three-class model on a small sample set, loads it back from its file and compares
// predict1 on dense rows with libsvm's own prediction of the same rows in sparse form. The fixture
// prepares the samples, row pointers and model for each test and frees the model afterwards.
// Output elements start at a sentinel value, so a test can tell which ones a call wrote.
const double untouched = 12345.0;

class Prediction : public testing::Test {
protected:
    ScratchDir scratch;
    Samples samples = three_class_samples(80, 5);
    // Points into samples.values, so it must be declared after samples, and the values must not be
    // resized while a test runs.
    std::vector<const double *> rows = samples.row_pointers();
    // Null until the load succeeds, so that TearDown, which runs even after a failed SetUp, has
    // nothing to free then.
    struct svm_model *model = nullptr;

    void SetUp() override
    {
        std::string model_file = scratch.file("m.mod");
        train_model_file(samples, model_file);
        ASSERT_EQ(0, model_file_load(model_file.c_str(), &model));
        ASSERT_NE(nullptr, model);
    }
    void TearDown() override { svm_free_and_destroy_model(&model); }

    // libsvm's prediction of a sparse row: the values unequal to zero.
    double sparse_prediction(const double *row) const
    {
        std::vector<svm_node> nodes;
        // Node indices count from 1, so column 0 becomes index 1; the index -1 ends the row.
        for (int j = 0; j < SAMPLE_COLUMNS; j++)
            if (row[j] != 0.0)
                nodes.push_back({j + 1, row[j]});
        nodes.push_back({-1, 0.0});
        return svm_predict(model, nodes.data());
    }
};

TEST_F(Prediction, DenseRowsPredictAsLibsvmsSparseRowsAndLearnTheLabels)
{
    // Three elements more than there are rows, to catch a write past the end.
    std::vector<double> predictions(samples.rows() + 3, untouched);
    ASSERT_EQ(0, predict1(samples.rows(), SAMPLE_COLUMNS, predictions.data(), rows.data(), model));
    // With 80 rows the bound below is 64, so at least 65 labels must be found again.
    int agreeing = 0;
    for (int i = 0; i < samples.rows(); i++) {
        EXPECT_EQ(sparse_prediction(rows[i]), predictions[i]) << "row " << i;
        agreeing += predictions[i] == samples.labels[i];
    }
    // The labels follow the first feature; a model fed shifted or missing
    // columns would not find them.
    EXPECT_GT(agreeing, samples.rows() * 8 / 10);
    for (size_t i = samples.rows(); i < predictions.size(); i++)
        EXPECT_EQ(untouched, predictions[i]) << "beyond the rows, element " << i;
}

TEST_F(Prediction, AnAllZeroRowIsPredictedFromZeroNodes)
{
    std::vector<double> zeros(SAMPLE_COLUMNS, 0.0);
    const double *row = zeros.data();
    double prediction = untouched;
    // The sparse form of this row is the end node alone.
    ASSERT_EQ(0, predict1(1, SAMPLE_COLUMNS, &prediction, &row, model));
    EXPECT_EQ(sparse_prediction(row), prediction);
}

// predict1 lends dense rows of the support vectors to svm_predict_values:
// its decision values are those of libsvm's k_function, bit for bit, for
// rows with as many indices as the support vectors, fewer and more.
TEST_F(Prediction, DenseSupportVectorsGiveLibsvmsDecisionValuesBitForBit)
{
    struct support_vector_rows support_vectors;
    ASSERT_EQ(0, support_vector_rows_build(&support_vectors, model));
    ASSERT_NE(nullptr, support_vectors.values);
    for (int columns : {(int)SAMPLE_COLUMNS, 20, SAMPLE_COLUMNS + 3}) {
        for (int i = 0; i <= samples.rows(); i++) {
            // The last row holds only zeros.
            std::vector<svm_node> nodes;
            // Zeros are kept as nodes here, so the indices run from 1 without gaps. At 30 columns
            // the three beyond the samples hold 13.5, 14 and 14.5, indices that no support vector
            // has.
            for (int j = 0; j < columns; j++)
                nodes.push_back({j + 1, i == samples.rows()   ? 0.0
                                        : j < SAMPLE_COLUMNS ? rows[(size_t)i][j]
                                                             : 0.5 * j});
            nodes.push_back({-1, 0.0});
            // Three classes make 3 * 2 / 2 = 3 pairwise decision values.
            double libsvm[3], dense[3];
            double expected = svm_predict_values(model, nodes.data(), libsvm);
            // Lent only around the second call and put back after it, so that the next row's
            // reference value is again computed without the dense rows.
            const struct support_vector_rows *before = support_vector_rows_lend(&support_vectors);
            double prediction = svm_predict_values(model, nodes.data(), dense);
            support_vector_rows_lend(before);
            EXPECT_EQ(expected, prediction) << columns << " columns, row " << i;
            // Compares bytes, since == would take 0.0 and -0.0 for equal.
            EXPECT_EQ(0, std::memcmp(libsvm, dense, sizeof libsvm))
                << columns << " columns, row " << i;
        }
    }
    support_vector_rows_free(&support_vectors);
}

TEST_F(Prediction, NoRowsWriteNothing)
{
    for (int count : {0, -1}) {
        double prediction = untouched;
        EXPECT_EQ(0, predict1(count, SAMPLE_COLUMNS, &prediction, rows.data(), model));
        EXPECT_EQ(untouched, prediction);
    }
}

TEST_F(Prediction, AFailedAllocationIsReportedAndWritesNothing)
{
    // The node rows', then the dense support vectors'.
    for (long nth : {1L, 2L}) {
        std::vector<double> predictions(samples.rows(), untouched);
        testing::internal::CaptureStderr();
        // Armed after the test's own setup, so that nth counts from the call's first allocation.
        alloc_failure_arm(nth);
        int result =
            predict1(samples.rows(), SAMPLE_COLUMNS, predictions.data(), rows.data(), model);
        alloc_failure_disarm();
        EXPECT_EQ("Not enough memory\n", testing::internal::GetCapturedStderr()) << nth;
        EXPECT_EQ(-1, result) << nth;
        EXPECT_EQ(std::vector<double>(samples.rows(), untouched), predictions) << nth;
    }
}

}  // namespace
