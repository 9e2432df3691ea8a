// Small labelled sample sets and the model files trained on them.
#ifndef BARSVM_TESTS_MODEL_TEST_DATA_H
#define BARSVM_TESTS_MODEL_TEST_DATA_H

#include <string>
#include <vector>

enum { SAMPLE_COLUMNS = 27 };

struct Samples {
    std::vector<double> labels;
    std::vector<double> values;  // row after row, SAMPLE_COLUMNS wide
    int rows() const { return (int)labels.size(); }
    double *row(int i) { return &values[(size_t)i * SAMPLE_COLUMNS]; }
    // Row pointers as the library takes them, valid while values is.
    std::vector<const double *> row_pointers() const;
};

// `rows` rows of features in [-1, 1], one value in seven exactly 0, labelled
// 1 (buy), -1 (sell) or -2 (none) by the first feature, so that a model
// learns them.
Samples three_class_samples(int rows, unsigned seed);

// Rows in libsvm's sparse text format, every digit kept, with the values
// that compare equal to zero left out as the library leaves them out: what
// svm-train reads.
std::string libsvm_text_rows(const double *labels, const double *const *rows, int columns,
                             int count);

// Trains on `samples` with C 1 and gamma 0 into model_file; the test fails
// when training does.
void train_model_file(const Samples &samples, const std::string &model_file);

#if defined(BARSVM_SVM_TRAIN) && !defined(_WIN32)
// The model file that Debian's svm-train makes of `samples` with C 1 and
// gamma 0.0625, by way of the files text (its rows) and model; the test
// fails when svm-train does.
std::string svm_train_model(const Samples &samples, const std::string &text,
                            const std::string &model);
#endif

#endif
