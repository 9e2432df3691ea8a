/*
 * Turns a ModelSettings into a JSON file beside its model, and back again. Writing builds the
 * whole text in memory and hands it to write_output_file; reading fills a fresh ModelSettings and
 * returns it only when the keys it asks for are present and the checks pass. Both directions take
 * the file name from settings_path. The keys written by model_settings_json must match those
 * looked up by read_model_settings, so a change to one belongs in the other.
 */
#include "model_settings.h"

#include "input_error.h"
#include "output_file.h"

#include <fstream>
#include <sstream>

using Json = nlohmann::ordered_json;

std::string model_base_name(const std::string &model)
{
    const std::string suffix = ".mod";
    // The suffix is cut only when something is left before it: "a.mod" gives "a", ".mod" stays as
    // it is, and "a.mod.mod" loses just the last one.
    if (model.size() > suffix.size() &&
        model.compare(model.size() - suffix.size(), suffix.size(), suffix) == 0)
        return model.substr(0, model.size() - suffix.size());
    return model;
}

std::string settings_path(const std::string &base_name)
{
    return base_name + ".settings.json";
}

Json model_settings_json(const ModelSettings &m)
{
    const Settings &s = m.settings;
    // A braced list of pairs that each begin with a string becomes a JSON object, so the nested
    // lists make nested objects. The ordered type keeps the keys in the order written here.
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
              {"last_bar", m.last_bar}}}};
}

std::string write_model_settings(const std::string &base_name, const ModelSettings &settings)
{
    // Built before any file is opened, so an exception from the JSON library leaves no temporary
    // file behind.
    std::string text = model_settings_json(settings).dump(2) + "\n";
    return write_output_file(settings_path(base_name), [&](FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}

ModelSettings read_model_settings(const std::string &base_name)
{
    const std::string path = settings_path(base_name);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": no settings beside the model " + base_name +
                         ".mod (models from before this release lack them): train it again "
                         "with barsvm train");
    std::stringstream text;
    text << in.rdbuf();
    ModelSettings m;
    try {
        // parse throws on malformed text, at() on a missing key and get() on a value of the wrong
        // type; the catch below turns them all into one InputError.
        Json j = Json::parse(text.str());
        Settings &s = m.settings;
        m.version = j.at("version").get<std::string>();
        m.series = j.at("series").get<std::vector<std::string>>();
        s.scaling_method = j.at("scaling_method").get<int>();
        s.point_size = j.at("point_size").get<double>();
        s.spread_points = j.at("spread_points").get<int>();
        s.horizon = j.at("horizon").get<int>();
        s.stop_points = j.at("stop_points").get<int>();
        s.target_points = j.at("target_points").get<int>();
        m.stop = j.at("stop").get<std::string>();
        m.target = j.at("target").get<std::string>();
        s.svm_c = j.at("C").get<double>();
        s.svm_gamma = j.at("gamma").get<double>();
        const Json &on = j.at("trained_on");
        m.file = on.at("file").get<std::string>();
        m.history_bars = on.at("history_bars").get<int>();
        m.rows = on.at("rows").get<int>();
        // The writer spells these keys out as buy, sell and none, so class_names must hold the
        // same words at CLASS_BUY, CLASS_SELL and CLASS_NONE.
        for (int c = 0; c < CLASS_COUNT; c++)
            m.labels[(size_t)c] = on.at("labels").at(class_names[c]).get<int>();
        m.first_bar = on.at("first_bar").get<std::string>();
        m.last_bar = on.at("last_bar").get<std::string>();
        // The negated comparison would turn away NaN as well as zero and negative sizes. This
        // throw lands in the catch just below, so the caller sees the same InputError as for
        // broken JSON.
        if (m.series.size() != 9 || !(s.point_size > 0.0))
            throw std::runtime_error("bad values");
    } catch (const std::exception &) {
        throw InputError(path + ": not a settings file of barsvm train (train the model again)");
    }
    return m;
}
