// The two renderers of the commands' results: text for the terminal
// (text_report.cpp) and the JSON record of everything computed
// (json_report.cpp).
#ifndef BARSVM_TOOL_OUTPUT_REPORT_H
#define BARSVM_TOOL_OUTPUT_REPORT_H

#include "engine/results.h"
#include "output/json_file.h"

#include <cstdio>
#include <string>

void print_train(FILE *out, const TrainResult &result);
void print_predict(FILE *out, const PredictResult &result);
void print_evaluate(FILE *out, const EvaluateResult &result);
void print_tune(FILE *out, const TuneCommandResult &result);

Json train_json(const TrainResult &result);
Json predict_json(const PredictResult &result);
Json evaluate_json(const EvaluateResult &result);
Json tune_json(const TuneCommandResult &result);

// The chart's title line for an evaluation of a result.
std::string evaluation_title(const CommandResult &result, const Evaluation &evaluation);

// "1 model", "2 models".
std::string plural(long count, const char *one, const char *many);
// "%.15g".
std::string number_text(double value);
// "41.2%", or "-" for NaN.
std::string percent(double fraction);
// Decimals that show a multiple of point_size exactly (2 for 0.01).
int price_decimals(double point_size);

#endif
