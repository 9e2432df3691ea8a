// Files the tool writes (JSON, charts): complete or not at all.
#ifndef BARSVM_TOOL_OUTPUT_OUTPUT_FILE_H
#define BARSVM_TOOL_OUTPUT_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
#include <string>

// Writes through write(file) to `path`.  "-" is the standard output (the
// stream of tool_standard_output()).  Otherwise the folders of `path` are
// made where missing and write() goes to a temporary file beside `path`,
// renamed into place once every write and the close succeeded; nothing but
// the folders is left behind on a failure.  Returns an empty string, or why
// not.
std::string write_output_file(const std::string &path, const std::function<bool(FILE *)> &write);

// Makes the folders of `path` that do not exist yet (the library writes
// models, which cannot make them).  Returns an empty string, or why not.
std::string make_parent_folders(const std::string &path);

// Why `path` cannot be written (it is a folder, or a folder of it is a
// file), or an empty string; checked before any work so that a bad name
// costs nothing.
std::string output_path_problem(const std::string &path);

#endif
