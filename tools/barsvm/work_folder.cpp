/*
 * Ties a temporary folder's life to an object: construction tries up to 100 random names until one
 * is newly created, and destruction deletes the folder with its contents.
 */
#include "work_folder.h"

#include "run_failure.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

WorkFolder::WorkFolder()
{
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    std::random_device random;
    // create_directory reports a folder that exists already, and another
    // name is tried.
    for (int attempt = 0; attempt < 100 && path.empty(); attempt++) {
        char name[32];
        std::snprintf(name, sizeof name, "barsvm-%08x", (unsigned)random());
        if (fs::create_directory(temporary / name, error) && !error)
            path = (temporary / name).string();
    }
    if (path.empty())
        throw RunFailure("cannot make a working folder in " + temporary.string());
}

WorkFolder::~WorkFolder()
{
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path, error);
}
