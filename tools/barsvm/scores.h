// Accuracy, the confusion matrix and precision and recall per class.
#ifndef BARSVM_TOOL_SCORES_H
#define BARSVM_TOOL_SCORES_H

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
};

Score score_predictions(const std::vector<double> &truth, const std::vector<double> &predicted);

#endif
