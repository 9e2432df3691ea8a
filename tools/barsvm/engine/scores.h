// Accuracy, the confusion matrix and precision and recall per class.
#ifndef BARSVM_TOOL_ENGINE_SCORES_H
#define BARSVM_TOOL_ENGINE_SCORES_H

#include <array>
#include <vector>

// Class order of every table: buy, sell, none.
enum { CLASS_BUY, CLASS_SELL, CLASS_NONE, CLASS_COUNT };
extern const char *const class_names[CLASS_COUNT];

// The class of a label (1, -1, -2); anything else counts as none.
int class_of(double label);

struct Score {
    int count = 0;
    int correct = 0;
    double accuracy = 0.0;                                              // NaN for no bars
    std::array<std::array<int, CLASS_COUNT>, CLASS_COUNT> confusion{};  // [true][predicted]
    std::array<double, CLASS_COUNT> precision{}, recall{};              // NaN where undefined
    // The Wilson score interval of the accuracy at 95%; NaN for no bars.
    double accuracy_low = 0.0, accuracy_high = 0.0;
};

Score score_predictions(const std::vector<double> &truth, const std::vector<double> &predicted);

// McNemar's exact test of two predictors on the same bars: of the bars
// that exactly one of them gets right, `first_only` are the first's and
// `second_only` the second's; p_value is the two-sided binomial
// probability of a split at least this uneven if both were equally good
// (1 when no bar tells them apart).
struct McNemar {
    int first_only = 0, second_only = 0;
    double p_value = 1.0;
};
McNemar mcnemar_test(const std::vector<double> &truth, const std::vector<double> &first,
                     const std::vector<double> &second);

// What the test says of the first against the second at the 5% level:
// "better", "worse" or "no evidence".
const char *mcnemar_verdict(const McNemar &test);

#endif
