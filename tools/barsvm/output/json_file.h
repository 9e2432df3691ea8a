// The tool's JSON: the record of a command and the settings file.  Text
// that is not valid UTF-8 (a file name on Linux may be any bytes) is
// written with U+FFFD in place of each bad byte rather than refused.
#ifndef BARSVM_TOOL_OUTPUT_JSON_FILE_H
#define BARSVM_TOOL_OUTPUT_JSON_FILE_H

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

// The document indented by two spaces, with a final line end.
std::string json_text(const Json &json);

// Writes the document to `path` as write_output_file does; returns an empty
// string, or why not.
std::string write_json_file(const std::string &path, const Json &json);

#endif
