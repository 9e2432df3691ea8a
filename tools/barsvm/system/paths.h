// Paths as the tool holds them: narrow strings in the process's code page,
// which is UTF-8 on Linux as a rule and on Windows by the tool's manifest
// (so that the DLL, which opens files by their narrow names, reaches every
// folder that Windows can name).  std::filesystem takes them only through
// these two, since its own narrow conversion on Windows is not the code
// page's.
#ifndef BARSVM_TOOL_SYSTEM_PATHS_H
#define BARSVM_TOOL_SYSTEM_PATHS_H

#include <filesystem>
#include <string>

std::filesystem::path path_of(const std::string &text);
std::string text_of(const std::filesystem::path &path);

#endif
