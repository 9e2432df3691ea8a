#include "system/processes.h"

#include "system/interruption.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#endif

int usable_processors()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? (int)count : 1;
}

namespace {

// The child's side, between fork and exec: only calls that are safe there.
// It joins the group of the first worker (group 0 makes its own), dies
// with the tool, and gets back the signals that the tool holds for itself.
[[noreturn]] void exec_worker(char *const *argv, pid_t group, pid_t tool)
{
    setpgid(0, group);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != tool)
        _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGCHLD, SIG_DFL);
    execv(argv[0], argv);
    _exit(127);
}

std::string cause_of(int status)
{
    if (WIFEXITED(status))
        return exit_cause(WEXITSTATUS(status));
    return "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
}

void end_group(pid_t group, std::vector<pid_t> &running)
{
    if (group > 0)
        kill(-group, SIGKILL);
    for (pid_t pid : running)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    running.clear();
    set_worker_group(0);
}

}  // namespace

std::string own_executable()
{
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    return length > 0 && (size_t)length < path.size() ? path.substr(0, (size_t)length) : "";
}

ProcessFailure run_processes(const std::vector<std::vector<std::string>> &commands,
                             const std::function<void()> &waiting)
{
    // With SIGCHLD ignored, as a parent may leave it, the system reaps the
    // workers itself and their statuses are lost.
    signal(SIGCHLD, SIG_DFL);
    ProcessFailure failure;
    std::vector<pid_t> running;
    std::vector<int> index_of;
    pid_t group = 0, tool = getpid();
    for (size_t k = 0; k < commands.size() && failure.index < 0; k++) {
        std::vector<char *> argv;
        for (const std::string &argument : commands[k])
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0)
            exec_worker(argv.data(), group, tool);
        if (pid < 0) {
            failure = {(int)k, std::string("could not be started: ") + std::strerror(errno)};
            break;
        }
        // Set on both sides, so that the group exists whichever runs first.
        setpgid(pid, group == 0 ? pid : group);
        group = group == 0 ? pid : group;
        set_worker_group(group);
        running.push_back(pid);
        index_of.push_back((int)k);
    }
    for (int tick = 1; failure.index < 0 && !running.empty(); tick++) {
        int status = 0;
        pid_t done = waitpid(-group, &status, WNOHANG);
        if (done > 0) {
            size_t at = 0;
            while (at < running.size() && running[at] != done)
                at++;
            if (at < running.size() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                failure = {index_of[at], cause_of(status)};
            if (at < running.size()) {
                running.erase(running.begin() + (std::ptrdiff_t)at);
                index_of.erase(index_of.begin() + (std::ptrdiff_t)at);
            }
            continue;
        }
        if (done < 0 && errno != EINTR)
            failure = {0, std::string("could not be waited for: ") + std::strerror(errno)};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (tick % 20 == 0)
            waiting();
    }
    end_group(group, running);
    return failure;
}
