// Files the tool writes (JSON, charts): complete or not at all.
#ifndef BARSVM_TOOL_OUTPUT_FILE_H
#define BARSVM_TOOL_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
#include <string>

// Writes through write(file) into a temporary file beside `path` and
// renames it into place once every write and the close succeeded; nothing
// is left behind on a failure.  Returns an empty string, or why not.
std::string write_output_file(const std::string &path, const std::function<bool(FILE *)> &write);

// Why `path` cannot be written (its folder is missing or not a folder), or
// an empty string; checked before any work so that a bad name costs nothing.
std::string output_path_problem(const std::string &path);

#endif
