#include "system/interruption.h"

#include "system/paths.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <thread>
#endif

namespace {

std::mutex folders_lock;
std::set<std::string> folders;

#ifdef _WIN32
std::atomic<HANDLE> worker_job{nullptr};
#else
std::atomic<int> worker_group{0};
#endif

void end_workers_and_remove_folders()
{
#ifdef _WIN32
    if (HANDLE job = worker_job.load())
        TerminateJobObject(job, 1);
#else
    if (int group = worker_group.load())
        kill(-group, SIGKILL);
#endif
    std::lock_guard<std::mutex> hold(folders_lock);
    for (const std::string &folder : folders) {
        std::error_code error;
        std::filesystem::remove_all(path_of(folder), error);
    }
}

#ifdef _WIN32

BOOL WINAPI on_console_event(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
        end_workers_and_remove_folders();
    return FALSE;  // the default handler then ends the process
}

void handle_interruptions()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

// The signals are held in every thread (threads started later, the
// library's, inherit the mask) and taken by one thread of their own, which
// cleans up in ordinary code and then lets the signal end the process.
void handle_interruptions()
{
    static sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([] {
        int taken = 0;
        sigwait(&signals, &taken);
        end_workers_and_remove_folders();
        std::signal(taken, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, taken);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(taken);
    }).detach();
}

#endif

}  // namespace

void add_work_folder(const std::string &path)
{
    static std::once_flag started;
    std::call_once(started, handle_interruptions);
    std::lock_guard<std::mutex> hold(folders_lock);
    folders.insert(path);
}

void remove_work_folder(const std::string &path)
{
    std::lock_guard<std::mutex> hold(folders_lock);
    folders.erase(path);
}

#ifdef _WIN32
void set_worker_job(void *job)
{
    worker_job = static_cast<HANDLE>(job);
}
#else
void set_worker_group(int group)
{
    worker_group = group;
}
#endif
