// A scratch folder for the files that a fuzz target's runs write, removed
// when the process exits, and whole-file reads.
#ifndef BARSVM_FUZZ_FUZZ_FOLDER_H
#define BARSVM_FUZZ_FUZZ_FOLDER_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline const std::string &fuzz_folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "barsvm-fuzz-XXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool removed_at_exit = [] {
        return std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzz_folder(), ignored);
        }) == 0;
    }();
    (void)removed_at_exit;
    return folder;
}

inline std::string read_bytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

#endif
