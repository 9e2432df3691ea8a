#include "output/output_file.h"

#include "output/console.h"
#include "system/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A new file named `path` + a unique suffix, open for writing with the mode
// of any new file; *temporary is its name.
FILE *open_temporary(const std::string &path, std::string *temporary)
{
    *temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary->data());
    if (descriptor < 0)
        return nullptr;
#ifndef _WIN32
    // mkstemp makes the file private.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
#endif
    FILE *file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        int saved = errno;
        close(descriptor);
        std::remove(temporary->c_str());
        errno = saved;
    }
    return file;
}

// The file's bytes on the disk before it replaces the old one, as the
// library writes its own files, so that a power loss leaves the old file
// or the new one whole.
bool flush_to_disk(FILE *file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Puts `temporary` in the place of `path`, replacing a file there, and on
// POSIX flushes the folder that holds the new name.
bool replace_file(const std::string &temporary, const std::string &path)
{
#ifdef _WIN32
    if (MoveFileExA(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    std::string folder = fs::path(path).parent_path().string();
    int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
    return true;
#endif
}

std::string write_standard_output(const std::function<bool(FILE *)> &write)
{
    FILE *out = tool_standard_output();
    bool written = write(out);
    if (std::fflush(out) != 0 || std::ferror(out) || !written)
        return errno != 0 ? std::strerror(errno) : "write failed";
    return "";
}

}  // namespace

std::string make_parent_folders(const std::string &path)
{
    fs::path folder = path_of(path).parent_path();
    std::error_code error;
    if (!folder.empty() && !fs::is_directory(folder, error))
        fs::create_directories(folder, error);
    return error ? "cannot make its folder " + text_of(folder) + ": " + error.message() : "";
}

std::string write_output_file(const std::string &path, const std::function<bool(FILE *)> &write)
{
    if (path == "-")
        return write_standard_output(write);
    std::string problem = make_parent_folders(path);
    if (!problem.empty())
        return problem;
    std::string temporary;
    FILE *file = open_temporary(path, &temporary);
    if (file == nullptr)
        return std::strerror(errno);
    errno = 0;
    bool written = write(file);
    int saved = errno;
    written = std::fflush(file) == 0 && flush_to_disk(file) && written;
    if (!written)
        saved = errno;
    written = std::fclose(file) == 0 && written;
    if (written && replace_file(temporary, path))
        return "";
    if (written)
        saved = errno;
    std::remove(temporary.c_str());
    return saved != 0 ? std::strerror(saved) : "write failed";
}

std::string output_path_problem(const std::string &path)
{
    if (path == "-")
        return "";
    std::error_code error;
    if (fs::is_directory(path_of(path), error))
        return "is a folder";
    // The nearest folder that exists must be a folder, not a file.
    for (fs::path folder = path_of(path).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        if (fs::exists(folder, error))
            return fs::is_directory(folder, error) ? "" : text_of(folder) + " is not a folder";
        if (folder == folder.parent_path())
            break;
    }
    return "";
}
