// What the commands print: short text summaries and the JSON records.
#ifndef BARSVM_TOOL_REPORT_H
#define BARSVM_TOOL_REPORT_H

#include "history.h"
#include "runs.h"
#include "scores.h"
#include "trades.h"
#include "walk_forward.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using Json = nlohmann::ordered_json;

Json settings_json(const Settings &settings);
Json score_json(const Score &score);
Json outcome_json(const TradeSummary &summary, const History &history, int first);
// The evaluation's contenders, predicted bars and trades.
Json evaluation_json(const Evaluation &evaluation, const History &history, int first);

// "41.2%", or "-" for NaN.
std::string percent(double fraction);
std::string signed_points(double points);

// The three contenders' accuracy, precision and recall, the model's
// confusion matrix and its trades.
void print_evaluation(FILE *out, const Evaluation &evaluation, const Settings &settings);

#endif
