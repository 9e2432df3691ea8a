#include "output/console.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#define NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define NULL_DEVICE "/dev/null"
#endif

namespace {

// The stream on the process's original standard output, once
// open_tool_output has moved descriptor 1 elsewhere.
FILE *original_stdout = nullptr;

// A descriptor that the library's programs and any child do not inherit.
void keep_private(int descriptor)
{
#ifndef _WIN32
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
#else
    (void)descriptor;
#endif
}

}  // namespace

FILE *tool_standard_output()
{
    return original_stdout != nullptr ? original_stdout : stdout;
}

FILE *open_tool_output(bool verbose, bool stdout_taken)
{
    FILE *text = stdout_taken ? stderr : stdout;
    if (verbose && !stdout_taken)
        return stdout;
    std::fflush(stdout);
    int original = dup(1);
    // libsvm's lines go where the text goes with --verbose, and nowhere
    // without it.
    int lines = verbose ? dup(2) : open(NULL_DEVICE, O_WRONLY);
    FILE *out = original >= 0 ? fdopen(original, "w") : nullptr;
    if (out == nullptr || lines < 0) {
        // Without a duplicate the results stay on stdout, next to libsvm's lines.
        if (original >= 0 && out == nullptr)
            close(original);
        if (lines >= 0)
            close(lines);
        return text;
    }
    keep_private(original);
    dup2(lines, 1);
    close(lines);
    original_stdout = out;
    return stdout_taken ? stderr : out;
}

Progress::Progress(std::string label)
    : label_(std::move(label)), enabled_(isatty(2) == 1), start_(std::chrono::steady_clock::now())
{
}

Progress::~Progress()
{
    if (shown_)
        std::fputs("\r\033[K", stderr);
}

void Progress::update(int done, int total)
{
    if (!enabled_ || total <= 0)
        return;
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double left = done > 0 ? elapsed * (total - done) / done : 0.0;
    std::fprintf(stderr, "\r\033[K%s: %d/%d", label_.c_str(), done, total);
    if (done > 0 && done < total)
        std::fprintf(stderr, ", %.0f s left", left);
    std::fflush(stderr);
    shown_ = true;
}
