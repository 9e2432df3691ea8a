/*
 * Writes the JSON record kept beside a trained model, reads it back, and ties the two files
 * together by a hash of the model. settings_json and parse_settings are the two directions and
 * must agree on their keys. The range checks throw BadValue and the JSON library throws its own
 * exceptions; read_model_settings turns both into an InputError that names the path. It then
 * compares the stored fingerprint with one computed from the .mod file. Writing stores the
 * fingerprint found in the struct, so the caller has to fill that in from the finished model
 * first.
 */
#include "input/model_settings.h"

#include "cli/errors.h"
#include "output/json_file.h"
#include "output/output_file.h"
#include "system/paths.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The retraining hint of every refusal.
const char *const train_again = "train it again with barsvm train";

Json settings_json(const ModelSettings &m)
{
    // The label keys "buy", "sell" and "none" are spelled out here but looked up through
    // class_names when read, so the two must match. "tool" is written and not read back.
    const Settings &s = m.settings;
    return {{"tool", "barsvm"},
            {"version", m.version},
            {"series", m.series},
            {"scaling_method", s.scaling_method},
            {"point_size", s.point_size},
            {"spread_points", s.spread_points},
            {"horizon", s.horizon},
            {"stop_points", s.stop_points},
            {"target_points", s.target_points},
            {"stop", m.stop},
            {"target", m.target},
            {"C", s.svm_c},
            {"gamma", s.svm_gamma},
            {"trained_on",
             {{"file", m.file},
              {"history_bars", m.history_bars},
              {"rows", m.rows},
              {"labels",
               {{"buy", m.labels[CLASS_BUY]},
                {"sell", m.labels[CLASS_SELL]},
                {"none", m.labels[CLASS_NONE]}}},
              {"first_bar", m.first_bar},
              {"last_bar", m.last_bar}}},
            {"model_fingerprint", m.model_fingerprint}};
}

std::string bound_text(double bound)
{
    char text[32];
    // Prints 1e9 as 1000000000, without the six decimals std::to_string would add.
    std::snprintf(text, sizeof text, "%.15g", bound);
    return text;
}

// A value that is not what the file should hold.
struct BadValue {
    // Not derived from std::exception, so read_model_settings can tell it from a JSON error and
    // keep its wording. The path is added there.
    std::string what;
};

// A whole number of the range; a number such as 9e98 is refused before it
// is converted.
int whole_number(const Json &object, const char *key, double low, double high)
{
    const Json &value = object.at(key);
    // A value of another type becomes NaN, which fails each comparison; the negated condition
    // below therefore refuses it along with 2.5 or a number out of range. A missing key throws
    // from at() instead.
    double number = value.is_number() ? value.get<double>() : NAN;
    if (!(number >= low && number <= high && number == std::floor(number)))
        throw BadValue{std::string(key) + " " + value.dump() + " is not a whole number from " +
                       bound_text(low) + " to " + bound_text(high)};
    // The range check comes first because converting a double that does not fit an int is
    // undefined; the callers' bounds, at most 1e9, all fit.
    return (int)number;
}

double number(const Json &object, const char *key, double low, bool above_low)
{
    const Json &value = object.at(key);
    double number = value.is_number() ? value.get<double>() : NAN;
    // above_low decides about the bound itself: a C of 0 is refused, a gamma of 0 accepted.
    if (!std::isfinite(number) || number < low || (above_low && number == low))
        throw BadValue{std::string(key) + " " + value.dump() + " is not a finite number " +
                       (above_low ? "above " : "from ") + bound_text(low)};
    return number;
}

void read_settings(const Json &j, Settings &s)
{
    s.scaling_method = whole_number(j, "scaling_method", 0, 4);
    s.point_size = number(j, "point_size", 0.0, true);
    s.spread_points = whole_number(j, "spread_points", 0, 1e9);
    s.horizon = whole_number(j, "horizon", 0, 100000);
    s.stop_points = whole_number(j, "stop_points", 1, 1e9);
    s.target_points = whole_number(j, "target_points", 1, 1e9);
    s.svm_c = number(j, "C", 0.0, true);
    s.svm_gamma = number(j, "gamma", 0.0, false);
}

ModelSettings parse_settings(const std::string &text)
{
    Json j = Json::parse(text);
    ModelSettings m;
    m.version = j.at("version").get<std::string>();
    m.series = j.at("series").get<std::vector<std::string>>();
    if (m.series.size() != 9)
        throw BadValue{"series holds " + std::to_string(m.series.size()) + " names, not 9"};
    read_settings(j, m.settings);
    m.stop = j.at("stop").get<std::string>();
    m.target = j.at("target").get<std::string>();
    const Json &on = j.at("trained_on");
    m.file = on.at("file").get<std::string>();
    m.history_bars = whole_number(on, "history_bars", 1, 1e8);
    m.rows = whole_number(on, "rows", 0, 1e8);
    for (int c = 0; c < CLASS_COUNT; c++)
        m.labels[(size_t)c] = whole_number(on.at("labels"), class_names[c], 0, 1e8);
    m.first_bar = on.at("first_bar").get<std::string>();
    m.last_bar = on.at("last_bar").get<std::string>();
    // A file without the key leaves the fingerprint empty, so it is refused later as not matching
    // the model and not as a malformed file.
    if (j.contains("model_fingerprint"))
        m.model_fingerprint = j.at("model_fingerprint").get<std::string>();
    return m;
}

}  // namespace

std::string model_base_name(const std::string &model)
{
    const std::string suffix = ".mod";
    // Strictly longer than the suffix, so a bare ".mod" is kept instead of becoming an empty name.
    // One suffix is removed: "a.mod.mod" gives "a.mod".
    if (model.size() > suffix.size() &&
        model.compare(model.size() - suffix.size(), suffix.size(), suffix) == 0)
        return model.substr(0, model.size() - suffix.size());
    return model;
}

std::string settings_path(const std::string &base_name)
{
    return base_name + ".settings.json";
}

std::string model_fingerprint(const std::string &model_file)
{
    std::ifstream in(path_of(model_file), std::ios::binary);
    if (!in)
        return "";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned long long hash = 0xcbf29ce484222325ull;
    for (size_t k = 0; k < bytes.size(); k++) {
        // Only a CR directly before an LF is skipped, so "A\r\nB" hashes like "A\nB" while a lone
        // CR still counts.
        if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n')
            continue;
        // Without the cast a byte above 0x7F could be negative and its sign extension would flip
        // the upper bits of the hash. The unsigned product wraps by design.
        hash = (hash ^ (unsigned char)bytes[k]) * 0x100000001b3ull;
    }
    // Sixteen digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", hash);
    return in.bad() ? "" : text;
}

std::string write_model_settings(const std::string &base_name, const ModelSettings &settings)
{
    return write_json_file(settings_path(base_name), settings_json(settings));
}

ModelSettings read_model_settings(const std::string &base_name)
{
    const std::string path = settings_path(base_name);
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in)
        throw InputError(path + ": no settings beside the model " + base_name +
                         ".mod (models from before this release lack them): " + train_again);
    std::stringstream text;
    // An empty file gives empty text, which the parser rejects like any malformed file.
    text << in.rdbuf();
    ModelSettings m;
    try {
        m = parse_settings(text.str());
    } catch (const BadValue &bad) {
        throw InputError(path + ": " + bad.what + ": " + train_again);
    } catch (const std::exception &) {
        throw InputError(path + ": not a settings file of barsvm train: " + train_again);
    }
    // The empty test is needed by itself: model_fingerprint gives "" for a model it cannot open,
    // and two empty strings would otherwise compare equal.
    if (m.model_fingerprint.empty() ||
        m.model_fingerprint != model_fingerprint(base_name + ".mod"))
        throw InputError(path + ": the settings of another model than " + base_name +
                         ".mod (it was trained again, or the two were not copied together): " +
                         train_again);
    return m;
}
