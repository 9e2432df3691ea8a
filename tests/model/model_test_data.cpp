/*
 * Makes seeded sample rows, turns them into libsvm's sparse text, and trains model files from
 * them, through svm_create_model_dyn_par or by running the svm-train program. Both ways reach the
 * rows through pointers into the one array of the Samples.
 */
#include "model_test_data.h"

#include "test_support.h"

#include "model/training.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

// The pointers stay good only while this object lives and its values are not resized.
std::vector<const double *> Samples::row_pointers() const
{
    std::vector<const double *> pointers;
    for (size_t i = 0; i < labels.size(); i++)
        pointers.push_back(&values[i * SAMPLE_COLUMNS]);
    return pointers;
}

Samples three_class_samples(int rows, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> feature(-1.0, 1.0);
    Samples samples;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < SAMPLE_COLUMNS; j++)
            samples.values.push_back((i + j) % 7 == 0 ? 0.0 : feature(generator));
        double first = samples.values[(size_t)i * SAMPLE_COLUMNS];
        // The first column alone decides: 0.5 gives 1, -0.5 gives -1, and the forced zero of rows
        // 0, 7, 14 gives -2.
        samples.labels.push_back(first > 0.3 ? 1.0 : first < -0.3 ? -1.0 : -2.0);
    }
    return samples;
}

std::string libsvm_text_rows(const double *labels, const double *const *rows, int columns,
                             int count)
{
    std::string text;
    char number[64];
    for (int i = 0; i < count; i++) {
        std::snprintf(number, sizeof number, "%.17g", labels[i]);
        text += number;
        for (int j = 0; j < columns; j++)
            if (rows[i][j] != 0.0) {
                // Indices count from 1 and zeros are left out, so 0.5, 0, 2 becomes " 1:0.5 3:2";
                // 17 digits read back as the same double.
                std::snprintf(number, sizeof number, " %d:%.17g", j + 1, rows[i][j]);
                text += number;
            }
        text += "\n";
    }
    return text;
}

void train_model_file(const Samples &samples, const std::string &model_file)
{
    std::vector<const double *> rows = samples.row_pointers();
    // A failure here returns from this function only, and the caller runs on.
    ASSERT_EQ(0, svm_create_model_dyn_par(samples.labels.data(), rows.data(), SAMPLE_COLUMNS,
                                          samples.rows(), model_file.c_str(), 1.0, 0.0));
}

#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
std::string svm_train_model(const Samples &samples, const std::string &text,
                            const std::string &model)
{
    std::vector<const double *> rows = samples.row_pointers();
    write_file(text,
               libsvm_text_rows(samples.labels.data(), rows.data(), SAMPLE_COLUMNS, samples.rows()));
    std::string command = std::string("\"") + BARSVM_SVM_TRAIN + "\" -q -c 1 -g 0.0625 \"" +
                          text + "\" \"" + model + "\"";
    // ASSERT_EQ cannot stand in a function that returns a value.
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return read_file(model);
}
#endif
