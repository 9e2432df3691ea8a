/*
 * Makes a uniquely named folder when a WorkFolder is constructed and deletes it with its contents
 * on destruction. In between, the folder is registered with the interruption handling. Each
 * platform has its own make_folder, and both throw RunFailure when no folder can be made.
 */
#include "system/work_folder.h"

#include "cli/errors.h"
#include "system/interruption.h"
#include "system/paths.h"

#include <filesystem>

#ifdef _WIN32
#include <cstdio>
#include <random>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

std::string make_folder()
{
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    std::random_device random;
    // create_directory reports a folder that exists already, and another
    // name is tried.
    for (int attempt = 0; attempt < 100; attempt++) {
        char name[32];
        std::snprintf(name, sizeof name, "barsvm-%08x", (unsigned)random());
        if (fs::create_directory(temporary / name, error) && !error)
            return text_of(temporary / name);
    }
    throw RunFailure("cannot make a working folder in " + text_of(temporary));
}

#else

// mkdtemp makes the folder for this user alone.
std::string make_folder()
{
    std::error_code error;
    // Making an entry in a directory takes both write and search permission on it.
    std::string parent = access("/dev/shm", W_OK | X_OK) == 0 && fs::is_directory("/dev/shm", error)
                             ? "/dev/shm"
                             : fs::temp_directory_path(error).string();
    std::string pattern = parent + "/barsvm-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw RunFailure("cannot make a working folder in " + parent);
    return pattern;
}

#endif

}  // namespace

WorkFolder::WorkFolder() : path(make_folder())
{
    add_work_folder(path);
}

WorkFolder::~WorkFolder()
{
    remove_work_folder(path);
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_of(path), error);
}
