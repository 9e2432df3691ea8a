/*
 * Writes an output file so that its name shows either the old content or the complete new one.
 * write_output_file makes the folders, lets the callback fill a temporary file, closes it and only
 * then moves it over the target. The system's reason for a failure travels in errno between these
 * steps, so it is saved before any clean-up call that could change it. output_path_problem only
 * looks at the file system and can be called well ahead of the writing.
 */
#include "output_file.h"

#include "console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <random>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A new file named `path` + a unique suffix, open for writing with the mode
// of any new file; *temporary is its name.
FILE *open_temporary(const std::string &path, std::string *temporary)
{
    *temporary = path + ".XXXXXX";
    // mkstemp writes the unique name over the six X in place, which is how the caller learns the
    // name.
    int descriptor = mkstemp(temporary->data());
    if (descriptor < 0)
        return nullptr;
#ifndef _WIN32
    // mkstemp makes the file private.
    mode_t mask = umask(0);
    // umask can be read only by setting it, so the old mask is put back at once.
    umask(mask);
    // With a mask of 022 this gives 0666 & ~022 = 0644.
    fchmod(descriptor, 0666 & ~mask);
#endif
    FILE *file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        // close and remove may change errno, which the caller turns into its message.
        int saved = errno;
        close(descriptor);
        std::remove(temporary->c_str());
        errno = saved;
    }
    return file;
}

// Puts `temporary` in the place of `path`, replacing a file there.
bool replace_file(const std::string &temporary, const std::string &path)
{
#ifdef _WIN32
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // MoveFileExA reports through GetLastError, while the caller reads errno, so the error is
    // mapped to one of two codes.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    return std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
}

std::string write_standard_output(const std::function<bool(FILE *)> &write)
{
    FILE *out = tool_standard_output();
    bool written = write(out);
    // Flushing brings out errors of data still in the buffer, and ferror those the callback did
    // not report. The stream stays open.
    if (std::fflush(out) != 0 || std::ferror(out) || !written)
        return errno != 0 ? std::strerror(errno) : "write failed";
    return "";
}

}  // namespace

std::string make_parent_folders(const std::string &path)
{
    fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    // A bare name such as "a.json" has an empty parent, meaning the current folder, and needs
    // nothing made.
    if (!folder.empty() && !fs::is_directory(folder, error))
        fs::create_directories(folder, error);
    return error ? "cannot make its folder " + folder.string() + ": " + error.message() : "";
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
    // Cleared so that a value found after the callback comes from the writing; if it is still 0,
    // the message is the plain "write failed".
    errno = 0;
    bool written = write(file);
    int saved = errno;
    // The flush stands first in the condition so that it runs even after a failed callback.
    written = std::fflush(file) == 0 && written;
    if (!written)
        saved = errno;
    // Closed on success and failure alike, and before the move, since Windows does not normally
    // move a file that is open.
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
    if (fs::is_directory(path, error))
        return "is a folder";
    // The nearest folder that exists must be a folder, not a file.
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        // For "a/b/c.json" with only "a" present, "a/b" is passed over and "a" decides: a folder
        // is fine because the rest can be made inside it.
        if (fs::exists(folder, error))
            return fs::is_directory(folder, error) ? "" : folder.string() + " is not a folder";
        // The parent of a root is the root itself, so without this the loop would not end.
        if (folder == folder.parent_path())
            break;
    }
    return "";
}

#ifdef _WIN32
char *mkdtemp(char *pattern)
{
    size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; attempt++) {
        // The pattern is overwritten in place on every attempt; sizeof letters - 1 leaves out the
        // terminating null, so the 36 characters alone are drawn.
        for (size_t k = length - 6; k < length; k++)
            pattern[k] = letters[entropy() % (sizeof letters - 1)];
        if (_mkdir(pattern) == 0)
            return pattern;
        // Only a name already taken is worth another try; other errors would come back each time.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
#endif
