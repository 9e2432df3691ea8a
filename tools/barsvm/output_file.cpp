#include "output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string write_output_file(const std::string &path, const std::function<bool(FILE *)> &write)
{
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return std::strerror(errno);
    // mkstemp makes the file private; give it the mode of any new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    FILE *file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        std::string reason = std::strerror(errno);
        close(descriptor);
        unlink(temporary.c_str());
        return reason;
    }
    bool written = write(file);
    int saved = errno;
    written = std::fflush(file) == 0 && written;
    if (!written)
        saved = errno;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return "";
    if (written)
        saved = errno;
    unlink(temporary.c_str());
    return saved != 0 ? std::strerror(saved) : "write failed";
}

std::string output_path_problem(const std::string &path)
{
    fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    if (fs::is_directory(path, error))
        return "is a folder";
    if (!folder.empty() && !fs::is_directory(folder, error))
        return "its folder " + folder.string() + " does not exist";
    return "";
}
