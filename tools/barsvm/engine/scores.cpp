#include "engine/scores.h"

#include <algorithm>
#include <cmath>

const char *const class_names[CLASS_COUNT] = {"buy", "sell", "none"};

int class_of(double label)
{
    return label == 1.0 ? CLASS_BUY : label == -1.0 ? CLASS_SELL : CLASS_NONE;
}

Score score_predictions(const std::vector<double> &truth, const std::vector<double> &predicted)
{
    Score score;
    for (size_t k = 0; k < truth.size(); k++)
        score.confusion[(size_t)class_of(truth[k])][(size_t)class_of(predicted[k])]++;
    score.count = (int)truth.size();
    for (size_t c = 0; c < CLASS_COUNT; c++) {
        int predicted_as = 0, truly = 0;
        for (size_t o = 0; o < CLASS_COUNT; o++) {
            predicted_as += score.confusion[o][c];
            truly += score.confusion[c][o];
        }
        int hits = score.confusion[c][c];
        score.correct += hits;
        score.precision[c] = predicted_as > 0 ? (double)hits / predicted_as : NAN;
        score.recall[c] = truly > 0 ? (double)hits / truly : NAN;
    }
    score.accuracy = score.count > 0 ? (double)score.correct / score.count : NAN;
    // Wilson: p +- z sqrt(p(1-p)/n + z^2/4n^2), centred and shrunk by 1 + z^2/n.
    const double z = 1.959963984540054, n = score.count, p = score.accuracy;
    double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    double half = z / (1 + z * z / n) * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n));
    score.accuracy_low = score.count > 0 ? std::max(0.0, centre - half) : NAN;
    score.accuracy_high = score.count > 0 ? std::min(1.0, centre + half) : NAN;
    return score;
}

McNemar mcnemar_test(const std::vector<double> &truth, const std::vector<double> &first,
                     const std::vector<double> &second)
{
    McNemar test;
    for (size_t k = 0; k < truth.size(); k++) {
        bool a = class_of(first[k]) == class_of(truth[k]);
        bool b = class_of(second[k]) == class_of(truth[k]);
        test.first_only += a && !b;
        test.second_only += b && !a;
    }
    // 2 * P(X <= min) for X ~ Binomial(n, 1/2): the binomial coefficients
    // term by term from their ratio (n - k) / (k + 1), kept in range by
    // exact powers of two, then times 2^-n.  Only + * / and ldexp, which
    // round alike on every platform (lgamma and exp do not), so that Linux
    // and Windows report the same figure to the last digit.
    const int n = test.first_only + test.second_only;
    const int low = std::min(test.first_only, test.second_only);
    double term = 1.0, sum = 0.0;
    int scale = 0;  // the sum of the coefficients is sum * 2^scale
    for (int k = 0; k <= low; k++) {
        sum += term;
        term = term * (n - k) / (k + 1);
        if (term > 0x1p500) {
            term = std::ldexp(term, -500);
            sum = std::ldexp(sum, -500);
            scale += 500;
        }
    }
    const double tail = std::ldexp(sum, scale - n);
    test.p_value = std::min(1.0, 2.0 * tail);
    return test;
}

const char *mcnemar_verdict(const McNemar &test)
{
    if (!(test.p_value < 0.05) || test.first_only == test.second_only)
        return "no evidence";
    return test.first_only > test.second_only ? "better" : "worse";
}
