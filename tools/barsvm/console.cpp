/*
 * Separates the tool's results from what libsvm prints by moving descriptor 1, and draws a
 * progress line on stderr that erases itself when its object ends.
 */
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

FILE *open_tool_output(bool verbose)
{
    if (verbose)
        return stdout;
    // Text still buffered in stdout would otherwise follow descriptor 1 to /dev/null.
    std::fflush(stdout);
    int original = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    FILE *out = original >= 0 ? fdopen(original, "w") : nullptr;
    if (out == nullptr || null < 0) {
        // Without a duplicate the results stay on stdout, next to libsvm's lines.
        if (original >= 0 && out == nullptr)
            close(original);
        if (null >= 0)
            close(null);
        return stdout;
    }
    // dup clears close-on-exec, so it is set here to keep child processes from inheriting the real
    // output.
    fcntl(original, F_SETFD, FD_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    close(null);
    return out;
}

Progress::Progress(std::string label)
    : label_(std::move(label)), enabled_(isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now())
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
    // Assumes an even pace: 10 of 40 done in 5 s leaves 5 * 30 / 10 = 15 s.
    double left = done > 0 ? elapsed * (total - done) / done : 0.0;
    std::fprintf(stderr, "\r\033[K%s: %d/%d", label_.c_str(), done, total);
    if (done > 0 && done < total)
        std::fprintf(stderr, ", %.0f s left", left);
    std::fflush(stderr);
    shown_ = true;
}
