/*
 * Turns a document into text first, then hands write_output_file a callback that succeeds only if
 * fwrite took every byte of it.
 */
#include "output/json_file.h"

#include "output/output_file.h"

#include <cstdio>

std::string json_text(const Json &json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string write_json_file(const std::string &path, const Json &json)
{
    const std::string text = json_text(json);
    return write_output_file(path, [&](FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}
