/*
 * Counts predictions against true labels in a confusion matrix and derives the accuracy and the
 * per-class ratios from it.
 */
#include "scores.h"

#include <cmath>

const char *const class_names[CLASS_COUNT] = {"buy", "sell", "none"};

int class_of(double label)
{
    return label == 1.0 ? CLASS_BUY : label == -1.0 ? CLASS_SELL : CLASS_NONE;
}

Score score_predictions(const std::vector<double> &truth, const std::vector<double> &predicted)
{
    Score score;
    // The length of `truth` decides, so `predicted` must be at least as long.
    for (size_t k = 0; k < truth.size(); k++)
        score.confusion[(size_t)class_of(truth[k])][(size_t)class_of(predicted[k])]++;
    score.count = (int)truth.size();
    for (size_t c = 0; c < CLASS_COUNT; c++) {
        int predicted_as = 0, truly = 0;
        for (size_t o = 0; o < CLASS_COUNT; o++) {
            // A column adds up what was predicted as c, a row what truly was c.
            predicted_as += score.confusion[o][c];
            truly += score.confusion[c][o];
        }
        int hits = score.confusion[c][c];
        score.correct += hits;
        // A class never predicted has no precision, so NaN replaces a division by zero.
        score.precision[c] = predicted_as > 0 ? (double)hits / predicted_as : NAN;
        score.recall[c] = truly > 0 ? (double)hits / truly : NAN;
    }
    score.accuracy = score.count > 0 ? (double)score.correct / score.count : NAN;
    return score;
}
